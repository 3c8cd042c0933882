// The npm launcher on each platform, run with process.platform and
// process.arch replaced by a preload (fake-platform.cjs) in an installation
// laid out as npm lays it out. The platform packages hold stand-in binaries,
// shell scripts that print their own path and arguments and exit with a
// status of their own, so that the output shows which one was started.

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

// node_modules with the launcher and the platform packages of `releases`.
function installation(releases) {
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
  return join(launcherDir, 'bin', 'qor-companion.js');
}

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
        `${join(everyPackage, '..', '..', '..', name, 'bin', binary)}\none two\n--three\n`);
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
});
