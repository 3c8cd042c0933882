// What every client test of the server shares: the binary under test, a
// scratch home with an SSH configuration of known aliases, and a reader for
// a whole stream. Node's own modules only, so tests in other packages can
// import it too.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

// QOR_COMPANION_BINARY names another server than the tree's, such as the
// WebAssembly module's runner or the binary in a container image; CTest
// names the tree's in QOR_COMPANION_BUILT_BINARY.
export const SERVER_BINARY =
  process.env.QOR_COMPANION_BINARY ||
  process.env.QOR_COMPANION_BUILT_BINARY ||
  fileURLToPath(new URL('../../build/release/qor-companion', import.meta.url));

// The command prefix that starts a binary built for another machine (an
// emulator such as qemu, or wine), from QOR_COMPANION_EMULATOR as a JSON
// array of strings; empty for a binary of this machine.
const EMULATOR = JSON.parse(process.env.QOR_COMPANION_EMULATOR || '[]');

// The command and arguments that start `binary` with `args` on this machine.
export function launch(binary, args = []) {
  if (EMULATOR.length === 0) return { command: binary, args };
  return { command: EMULATOR[0], args: [...EMULATOR.slice(1), binary, ...args] };
}

// A directory removed when the process exits.
export function scratchDirectory(prefix) {
  const directory = mkdtempSync(join(tmpdir(), prefix));
  process.on('exit', () => rmSync(directory, { recursive: true, force: true }));
  return directory;
}

// Writes `text` as the SSH configuration at `directory`/ssh_config, kept
// outside HOME/.ssh so that a server ignoring QOR_SSH_CONFIG finds nothing.
export function sshConfigIn(directory, text) {
  const path = join(directory, 'ssh_config');
  writeFileSync(path, text);
  return path;
}

// Everything the stream carries until it ends, as text.
export function readAll(stream) {
  let text = '';
  stream.setEncoding('utf8');
  stream.on('data', (chunk) => { text += chunk; });
  return new Promise((resolve) => stream.on('end', () => resolve(text)));
}
