#!/usr/bin/env node
// Starts the qor-companion binary from the platform package that npm
// installed beside this one. The child inherits standard input, output and
// error and the whole environment, and this process ends the way the child
// ended. Where no platform package is installed, the WebAssembly package's
// runner serves instead, in this process. Standard output belongs to the
// protocol: nothing here writes to it.
'use strict';

const { spawn } = require('node:child_process');
const { pathToFileURL } = require('node:url');

// The platform package and the name of its binary for each
// `${process.platform} ${process.arch}` that has a release.
const PLATFORM_PACKAGES = {
  'linux x64': ['@qor-companion/linux-x64', 'qor-companion'],
  'linux arm64': ['@qor-companion/linux-arm64', 'qor-companion'],
  'win32 x64': ['@qor-companion/win32-x64', 'qor-companion.exe'],
};

function fail(message) {
  process.stderr.write(`qor-companion: ${message}\n`);
  process.exit(1);
}

// The runner of the WebAssembly build, which serves every platform with
// Node.js, where npm installed it; otherwise null.
function wasmRunner() {
  try {
    return require.resolve('@qor-companion/wasm32-wasi/bin/runner.mjs');
  } catch {
    return null;
  }
}

// What starts the server here: this platform's native binary, or else the
// WebAssembly build's runner. Fails where neither is installed.
function server() {
  const platform = `${process.platform} ${process.arch}`;
  const release = PLATFORM_PACKAGES[platform];
  let missing = `no binary is published for ${platform}; build it from source`;
  if (release) {
    const [name, binary] = release;
    try {
      return { binary: require.resolve(`${name}/bin/${binary}`) };
    } catch {
      missing = `${name} is missing; install qor-companion without --omit=optional`;
    }
  }
  const runner = wasmRunner();
  return runner ? { runner } : fail(missing);
}

// Starts the native binary as a child.
function startBinary(binary) {
  const child = spawn(binary, process.argv.slice(2), { stdio: 'inherit' });

  // A host stops its server with a signal: hand it on and let the child decide.
  for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.on(signal, () => child.kill(signal));
  }

  child.on('error', (error) => fail(error.message));
  child.on('exit', (code, signal) => {
    if (signal === null) process.exit(code);
    // Die of the same signal, so that the parent sees what the child did.
    process.removeAllListeners(signal);
    process.kill(process.pid, signal);
  });
}

// Runs the WebAssembly build in this process, which saves starting a second
// Node.js: the runner reads the same arguments from process.argv, uses the
// same streams and environment, and ends the process with the module's
// status.
function startRunner(runner) {
  import(pathToFileURL(runner).href).catch((error) => fail(error.message));
}

const { binary, runner } = server();
if (binary) startBinary(binary);
else startRunner(runner);
