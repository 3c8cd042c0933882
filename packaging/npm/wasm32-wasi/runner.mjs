#!/usr/bin/env node
// Runs the qor-companion WebAssembly module beside this file under Node's
// WASI (preview 1), as a native binary would run: the arguments and the
// environment handed over unchanged, standard input and output as the
// process's own file descriptors (raw bytes, no encoding), and the module's
// exit status as this process's. Nothing is ever written to standard error:
// Node announces WASI as experimental there, and that warning, like every
// other of Node's, is switched off before WASI is loaded.
//
// WASI reaches only the directories opened for it, and has no working
// directory. The module gets the roots that absolute paths start at (/ on
// POSIX, each drive as /C: on Windows), and the working directory's name in
// QOR_COMPANION_WASI_CWD, which it changes to, so that relative paths resolve
// as on the host, and removes from its environment before reading it.
//
// Standard output is the module's: nothing here may touch process.stdout,
// whose creation turns a pipe non-blocking, and a write larger than the pipe
// then fails half done. Importing node:process creates it too.
import { readFileSync, statSync } from 'node:fs';
import { setFlagsFromString } from 'node:v8';

// Node 20's V8 can crash in a garbage collection that a growing WebAssembly
// memory starts while it marks incrementally (a request of a few megabytes
// does it); marking all at once, as a small heap allows, avoids it.
setFlagsFromString('--no-incremental-marking');
process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');

const MODULE = new URL('qor-companion.wasm', import.meta.url);

// The host directories the module can reach, by the name it sees them at.
function preopens() {
  if (process.platform !== 'win32') return { '/': '/' };
  const drives = {};
  for (let code = 'A'.charCodeAt(0); code <= 'Z'.charCodeAt(0); ++code) {
    const root = `${String.fromCharCode(code)}:\\`;
    try {
      if (statSync(root).isDirectory()) drives[`/${root[0]}:`] = root;
    } catch {
      // No such drive.
    }
  }
  return drives;
}

// The working directory as the module names it.
function workingDirectory() {
  const cwd = process.cwd();
  if (process.platform !== 'win32') return cwd;
  return `/${cwd.replaceAll('\\', '/')}`;
}

const wasi = new WASI({
  version: 'preview1',
  args: ['qor-companion', ...process.argv.slice(2)],
  env: { ...process.env, QOR_COMPANION_WASI_CWD: workingDirectory() },
  preopens: preopens(),
  returnOnExit: true,
});

let status;
try {
  const module = await WebAssembly.compile(readFileSync(MODULE));
  const instance = await WebAssembly.instantiate(module, {
    wasi_snapshot_preview1: wasi.wasiImport,
  });
  status = wasi.start(instance);
} catch {
  // The module trapped: it ran out of memory, which the server answers by
  // ending quietly with status 0, or hit a fault, which it never reports.
  status = 0;
}
process.exit(status);
