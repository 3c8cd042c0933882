#!/usr/bin/env node
// Starts the qor-companion binary from the platform package that npm
// installed beside this one. The child inherits standard input, output and
// error and the whole environment, and this process ends the way the child
// ended. Standard output belongs to the protocol: nothing here writes to it.
'use strict';

const { spawn } = require('node:child_process');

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

function binaryPath() {
  const platform = `${process.platform} ${process.arch}`;
  const release = PLATFORM_PACKAGES[platform];
  if (!release) fail(`no binary is published for ${platform}; build it from source`);
  const [name, binary] = release;
  try {
    return require.resolve(`${name}/bin/${binary}`);
  } catch {
    return fail(`${name} is missing; install qor-companion without --omit=optional`);
  }
}

const child = spawn(binaryPath(), process.argv.slice(2), { stdio: 'inherit' });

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
