// The npm launcher on each platform, run with process.platform and
// process.arch replaced by a preload (fake-platform.cjs) in an installation
// laid out as npm lays it out. The platform packages hold stand-in binaries,
// shell scripts that print their own path and arguments and exit with a
// status of their own, so that the output shows which one was started. The
// WebAssembly package holds a stand-in runner that does the same.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, it } from 'node:test';

const LAUNCHER = fileURLToPath(
  new URL('../../packaging/npm/qor-companion/bin/qor-companion.js', import.meta.url));
const PRELOAD = fileURLToPath(new URL('fake-platform.cjs', import.meta.url));

const RELEASES = [
  { platform: 'linux x64', name: '@qor-companion/linux-x64', binary: 'qor-companion' },
  { platform: 'linux arm64', name: '@qor-companion/linux-arm64', binary: 'qor-companion' },
  { platform: 'win32 x64', name: '@qor-companion/win32-x64', binary: 'qor-companion.exe' },
];
const STAND_IN_STATUS = 7;

const WASM_PACKAGE = '@qor-companion/wasm32-wasi';
const WASM_RUNNER = join('bin', 'runner.mjs');

// node_modules with the launcher and the platform packages of `releases`,
// and the WebAssembly package if `wasm`.
function installation(releases, { wasm = false } = {}) {
  const root = mkdtempSync(join(tmpdir(), 'qor-launcher-'));
  process.on('exit', () => rmSync(root, { recursive: true, force: true }));
  const launcherDir = join(root, 'node_modules', 'qor-companion');
  mkdirSync(join(launcherDir, 'bin'), { recursive: true });
  writeFileSync(join(launcherDir, 'package.json'), JSON.stringify({ name: 'qor-companion' }));
  copyFileSync(LAUNCHER, join(launcherDir, 'bin', 'qor-companion.js'));
  for (const { name, binary } of releases) {
    const packageDir = join(root, 'node_modules', name);
    mkdirSync(join(packageDir, 'bin'), { recursive: true });
    writeFileSync(join(packageDir, 'package.json'), JSON.stringify({ name }));
    writeFileSync(join(packageDir, 'bin', binary),
      `#!/bin/sh\nprintf '%s\\n' "$0" "$@"\nexit ${STAND_IN_STATUS}\n`, { mode: 0o755 });
  }
  if (wasm) {
    const packageDir = join(root, 'node_modules', WASM_PACKAGE);
    mkdirSync(join(packageDir, 'bin'), { recursive: true });
    writeFileSync(join(packageDir, 'package.json'),
      JSON.stringify({ name: WASM_PACKAGE, type: 'module' }));
    writeFileSync(join(packageDir, WASM_RUNNER), [
      "import { fileURLToPath } from 'node:url';",
      "const lines = [fileURLToPath(import.meta.url), ...process.argv.slice(2)];",
      "process.stdout.write(`${lines.join('\\n')}\\n`);",
      `process.exit(${STAND_IN_STATUS});`,
    ].join('\n'));
  }
  return join(launcherDir, 'bin', 'qor-companion.js');
}

// Where the launcher `launcher` finds the package `name`.
const packageDirOf = (launcher, name) => join(launcher, '..', '..', '..', name);

function runLauncher(launcher, platform, args = []) {
  return spawnSync(process.execPath, ['--require', PRELOAD, launcher, ...args], {
    env: { ...process.env, FAKE_PLATFORM: platform },
    encoding: 'utf8',
  });
}

describe('the npm launcher', () => {
  const everyPackage = installation(RELEASES);

  for (const { platform, name, binary } of RELEASES) {
    it(`starts ${binary} of ${name} on ${platform}, with the arguments and exit status`, () => {
      const run = runLauncher(everyPackage, platform, ['one two', '--three']);
      assert.equal(run.stderr, '');
      assert.equal(run.stdout,
        `${join(packageDirOf(everyPackage, name), 'bin', binary)}\none two\n--three\n`);
      assert.equal(run.status, STAND_IN_STATUS);
    });

    it(`on ${platform} without ${name} says so on standard error and exits 1`, () => {
      const launcher = installation(RELEASES.filter((release) => release.name !== name));
      const run = runLauncher(launcher, platform);
      assert.equal(run.stdout, '');
      assert.equal(run.stderr,
        `qor-companion: ${name} is missing; install qor-companion without --omit=optional\n`);
      assert.equal(run.status, 1);
    });
  }

  for (const platform of ['darwin arm64', 'darwin x64', 'linux ia32', 'win32 arm64', 'freebsd x64']) {
    it(`on ${platform}, which has no release, says so on standard error and exits 1`, () => {
      const run = runLauncher(everyPackage, platform);
      assert.equal(run.stdout, '');
      assert.equal(run.stderr,
        `qor-companion: no binary is published for ${platform}; build it from source\n`);
      assert.equal(run.status, 1);
    });
  }

  describe('with the WebAssembly package installed', () => {
    const withWasm = installation(RELEASES, { wasm: true });
    const wasmOnly = installation([], { wasm: true });
    const runnerOutput = (launcher, args) =>
      `${[join(packageDirOf(launcher, WASM_PACKAGE), WASM_RUNNER), ...args].join('\n')}\n`;

    for (const { platform, name, binary } of RELEASES) {
      it(`still starts ${binary} of ${name} on ${platform}`, () => {
        const run = runLauncher(withWasm, platform);
        assert.equal(run.stderr, '');
        assert.equal(run.stdout, `${join(packageDirOf(withWasm, name), 'bin', binary)}\n`);
      });

      it(`on ${platform} without ${name} runs the WebAssembly build`, () => {
        const run = runLauncher(wasmOnly, platform, ['one two']);
        assert.equal(run.stderr, '');
        assert.equal(run.stdout, runnerOutput(wasmOnly, ['one two']));
        assert.equal(run.status, STAND_IN_STATUS);
      });
    }

    for (const platform of ['darwin arm64', 'darwin x64', 'linux ia32', 'win32 arm64', 'freebsd x64']) {
      it(`on ${platform} runs the WebAssembly build, with the arguments and exit status`, () => {
        const run = runLauncher(withWasm, platform, ['one two', '--three']);
        assert.equal(run.stderr, '');
        assert.equal(run.stdout, runnerOutput(withWasm, ['one two', '--three']));
        assert.equal(run.status, STAND_IN_STATUS);
      });
    }
  });
});
