// Drives each installed artifact of one platform with the MCP SDK's client,
// started the way a host starts it: the binaries of the archives, the .deb
// and `cmake --install`, the npm platform package's binary, the npm launcher
// through `npx` (on this machine's platform), and the MCP bundle through the
// command and environment that its manifest yields for a host's settings.
// Each is asked for initialize, tools/list, the host inventory of a
// temporary SSH configuration and companion_run with the write opt-in off
// and on. A binary of another machine runs under the emulator named in
// QOR_COMPANION_EMULATOR.
//
// The WebAssembly build (QOR_PLATFORM=wasm32-wasi) is driven as a Mac runs
// it: its npm package's runner started by Node.js, the npm launcher with the
// platform faked as darwin arm64 (fake-platform.cjs), which falls back to that
// package, and the darwin bundle through its manifest's node command.
//
// tests/install/install.sh installs the artifacts and names them in the
// environment variables read below.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, it } from 'node:test';

import { getMcpConfigForManifest, VERSIONED_MANIFEST_SCHEMAS } from '@anthropic-ai/mcpb';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

import { launch, readAll } from '../interop/fixture.mjs';

const env = process.env;
const VERSION = env.QOR_VERSION;
// npm's name of the platform under test, such as linux-arm64 or win32-x64.
const PLATFORM = env.QOR_PLATFORM;
const WASM = PLATFORM === 'wasm32-wasi';
// The WebAssembly build's bundle is the macOS one.
const [OS, CPU] = WASM ? ['darwin'] : PLATFORM.split('-');
const WINDOWS = OS === 'win32';
const BINARY = WINDOWS ? 'qor-companion.exe' : 'qor-companion';
// What a package or bundle starts: its binary, or the WebAssembly build's
// runner, which Node.js starts.
const SERVER_FILE = WASM ? 'runner.mjs' : BINARY;
const startServerFile = (path) =>
  (WASM ? { command: process.execPath, args: [path] } : launch(path));
const TOOL_NAMES = [
  'companion_hosts', 'companion_inspect', 'companion_metrics', 'companion_logs', 'companion_run',
];
const RUN_DENIED = 'companion_run write/attach denied on MCP v1 (no elicitation channel)';
const RUN_ALLOWED = 'companion_run registered; live SSH inspect requires a companion CLI session';

// A path of this machine as the server names it: wine shows the whole file
// system as drive Z:.
const serverPath = (path) => (WINDOWS ? `Z:${path.replaceAll('/', '\\')}` : path);
const SEPARATOR = WINDOWS ? '\\' : '/';

// HOME holds the default SSH configuration; another one lies beside it for
// the installs that are pointed at a file explicitly.
const home = mkdtempSync(join(tmpdir(), 'qor-installed-'));
process.on('exit', () => rmSync(home, { recursive: true, force: true }));
mkdirSync(join(home, '.ssh'));
writeFileSync(join(home, '.ssh', 'config'), 'Host home-alpha\nHost *\n');
mkdirSync(join(home, 'work'));
writeFileSync(join(home, 'work', 'ssh_config'), 'Host alpha\nHost beta gamma\n');
const WORK_CONFIG = serverPath(join(home, 'work', 'ssh_config'));

// One session against a started server: every request the brief asks for.
async function driveSession(server, { hosts, runText }) {
  const transport = new StdioClientTransport({ ...server, stderr: 'pipe' });
  const stderrText = readAll(transport.stderr);
  const client = new Client({ name: 'qor-install-test', version: '1.0.0' });
  await client.connect(transport);
  try {
    assert.deepEqual(client.getServerVersion(), { name: 'qor-companion', version: VERSION });
    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((tool) => tool.name), TOOL_NAMES);
    assert.deepEqual(await client.callTool({ name: 'companion_hosts', arguments: {} }), {
      content: [{ type: 'text', text: hosts }], isError: false,
    });
    assert.deepEqual(await client.callTool({ name: 'companion_run', arguments: {} }), {
      content: [{ type: 'text', text: runText }], isError: true,
    });
    return client.getInstructions();
  } finally {
    await client.close();
    assert.equal(await stderrText, '', 'nothing on standard error');
  }
}

// npm itself may announce a newer npm on standard error; that is npm's
// message, not the server's, so it is switched off to keep the check exact.
const NPX_QUIET = { npm_config_update_notifier: 'false' };

const npmPackageDir = env.QOR_NPM_PACKAGE_DIR;
const npmPackageName = `@qor-companion/${PLATFORM}`;

// Installs started by a plain command with QOR_* settings in the host's env
// block, as the README's configurations do. Windows hosts pass no HOME, so
// the SSH configuration is named there alone.
const commandInstalls = [
  ...Object.entries(JSON.parse(env.QOR_INSTALLED_BINARIES))
    .map(([name, binary]) => ({ name, ...launch(binary) })),
  { name: `the npm package ${npmPackageName}`, ...startServerFile(join(npmPackageDir, 'bin', SERVER_FILE)) },
];
// The npm launcher: through npx on this machine's platform, and for the
// WebAssembly build started by Node.js on a faked Mac.
const FAKE_MAC = {
  command: process.execPath,
  args: ['--require', fileURLToPath(new URL('fake-platform.cjs', import.meta.url)),
    join('node_modules', 'qor-companion', 'bin', 'qor-companion.js')],
  env: { FAKE_PLATFORM: 'darwin arm64' },
};
const launcherInstall = WASM
  ? { name: 'npm on a Mac (darwin arm64, faked)', ...FAKE_MAC }
  : { name: 'npm through npx', command: 'npx', args: ['-y', 'qor-companion'], env: NPX_QUIET };
if (env.QOR_INSTALLED_NPM_DIR) {
  commandInstalls.push({ ...launcherInstall, cwd: env.QOR_INSTALLED_NPM_DIR });
}

for (const install of commandInstalls) {
  describe(`${PLATFORM} installed by ${install.name}`, () => {
    const server = (settings) => ({
      command: install.command,
      args: install.args,
      cwd: install.cwd,
      env: {
        ...(WINDOWS ? {} : { HOME: home }), QOR_SSH_CONFIG: WORK_CONFIG, ...install.env, ...settings,
      },
    });

    it('serves every request with the write opt-in off', async () => {
      await driveSession(server({}), { hosts: 'alpha\nbeta', runText: RUN_DENIED });
    });

    it('lets companion_run through with the write opt-in on', async () => {
      await driveSession(server({ QOR_COMPANION_MCP_ALLOW_WRITE: '1' }),
        { hosts: 'alpha\nbeta', runText: RUN_ALLOWED });
    });
  });
}

describe(`the npm package ${npmPackageName}`, () => {
  it('is for every platform and holds the runner and the module', { skip: !WASM }, () => {
    const manifest = JSON.parse(readFileSync(join(npmPackageDir, 'package.json'), 'utf8'));
    assert.equal(manifest.name, npmPackageName);
    assert.equal(manifest.version, VERSION);
    assert.equal(manifest.os, undefined);
    assert.equal(manifest.cpu, undefined);
    assert.deepEqual(manifest.files, ['bin/runner.mjs', 'bin/qor-companion.wasm', 'README.md']);
    assert.ok(statSync(join(npmPackageDir, 'bin', 'qor-companion.wasm')).isFile());
  });

  it('is for this platform alone and holds the binary', { skip: WASM }, () => {
    const manifest = JSON.parse(readFileSync(join(npmPackageDir, 'package.json'), 'utf8'));
    assert.equal(manifest.name, npmPackageName);
    assert.equal(manifest.version, VERSION);
    assert.deepEqual(manifest.os, [OS]);
    assert.deepEqual(manifest.cpu, [CPU]);
    assert.deepEqual(manifest.files, [`bin/${BINARY}`]);
    const binary = statSync(join(npmPackageDir, 'bin', BINARY));
    assert.ok(binary.isFile());
    if (!WINDOWS) assert.equal(binary.mode & 0o777, 0o755);
  });
});

if (env.QOR_INSTALLED_NPM_DIR) {
  describe('the npm launcher', () => {
    const npmDir = env.QOR_INSTALLED_NPM_DIR;

    it('lists every platform package at its own version', () => {
      const manifest = JSON.parse(
        readFileSync(join(npmDir, 'node_modules', 'qor-companion', 'package.json'), 'utf8'));
      assert.deepEqual(manifest.optionalDependencies, {
        '@qor-companion/linux-x64': VERSION,
        '@qor-companion/linux-arm64': VERSION,
        '@qor-companion/win32-x64': VERSION,
        '@qor-companion/wasm32-wasi': VERSION,
      });
    });

    // For the WebAssembly build, the reply bytes are the native binary's.
    it('passes input, output and exit status through untouched', () => {
      const input = [
        '{"jsonrpc":"2.0","id":1,"method":"initialize"}',
        'not json',
        '{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"companion_hosts"}}',
        '',
      ].join('\n');
      const childEnv = {
        PATH: env.PATH, HOME: home, QOR_SSH_CONFIG: WORK_CONFIG, ...launcherInstall.env,
      };
      const direct = spawnSync(env.QOR_DIRECT_BINARY, { input, env: childEnv });
      const launched = spawnSync(launcherInstall.command, launcherInstall.args,
        { input, env: childEnv, cwd: npmDir });
      assert.equal(launched.status, 0);
      assert.equal(launched.stderr.toString(), '');
      assert.ok(direct.stdout.length > 0);
      assert.deepEqual(launched.stdout, direct.stdout);
    });
  });
}

describe(`${PLATFORM} installed as an MCP bundle`, () => {
  const bundleDir = env.QOR_INSTALLED_BUNDLE_DIR;
  const manifest = JSON.parse(readFileSync(join(bundleDir, 'manifest.json'), 'utf8'));
  const hostHome = serverPath(home);

  // What a host on the platform starts for the user's settings; it names
  // the home directory but passes no HOME of its own.
  async function hostServer(userConfig) {
    const config = await getMcpConfigForManifest({
      manifest,
      extensionPath: serverPath(bundleDir),
      systemDirs: {
        HOME: hostHome,
        DESKTOP: `${hostHome}${SEPARATOR}Desktop`,
        DOCUMENTS: `${hostHome}${SEPARATOR}Documents`,
      },
      userConfig,
      pathSeparator: SEPARATOR,
    });
    const entryPoint = [serverPath(bundleDir), 'server', SERVER_FILE].join(SEPARATOR);
    if (WASM) {
      // The host runs it with its own Node.js; this one stands in.
      assert.equal(config.command, 'node');
      assert.deepEqual(config.args, [entryPoint]);
      return { command: process.execPath, args: config.args, env: config.env };
    }
    assert.equal(config.command, entryPoint);
    return { ...launch(config.command, config.args), env: config.env };
  }

  it('has a valid manifest for this platform alone, with five tools', () => {
    const checked = VERSIONED_MANIFEST_SCHEMAS[manifest.manifest_version].safeParse(manifest);
    assert.ok(checked.success, JSON.stringify(checked.error?.issues));
    assert.equal(manifest.version, VERSION);
    assert.deepEqual(manifest.compatibility.platforms, [OS]);
    assert.deepEqual(manifest.tools.map((tool) => tool.name), TOOL_NAMES);
  });

  it('has the platform binary, or the runner for Node.js, as its entry point', () => {
    assert.equal(manifest.server.type, WASM ? 'node' : 'binary');
    assert.equal(manifest.server.entry_point, `server/${SERVER_FILE}`);
    if (WASM) assert.ok(statSync(join(bundleDir, 'server', 'qor-companion.wasm')).isFile());
    const binary = statSync(join(bundleDir, manifest.server.entry_point));
    assert.ok(binary.isFile());
    if (!WINDOWS) assert.equal(binary.mode & 0o777, 0o755);
  });

  it('with the default settings reads ~/.ssh/config, refuses companion_run and loads no skill', async () => {
    const server = await hostServer({});
    assert.deepEqual(server.env, {
      HOME: hostHome,
      QOR_COMPANION_MCP_ALLOW_WRITE: '0',
      QOR_MEMORY: '0',
      QOR_COMPANION_SKILL: '',
      QOR_COMPANION_SKILL_REF: 'companion-ssh.md',
      QOR_SSH_CONFIG: `${hostHome}${SEPARATOR}.ssh/config`,
    });
    const instructions = await driveSession(server, { hosts: 'home-alpha', runText: RUN_DENIED });
    assert.ok(!instructions.includes('ACTIVE SKILL'));
  });

  it('with the write opt-in, a skill and another SSH configuration chosen', async () => {
    const server = await hostServer({
      allow_write: '1', skill: 'qor-debugging', skill_reference: 'macos.md', ssh_config: 'work/ssh_config',
    });
    const instructions = await driveSession(server, { hosts: 'alpha\nbeta', runText: RUN_ALLOWED });
    assert.ok(instructions.includes('ACTIVE SKILL'), 'the chosen skill is loaded');
  });
});
