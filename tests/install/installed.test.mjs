// Drives each installed artifact with the MCP SDK's client, started the way a
// host starts it: the binary from `cmake --install` and from the .deb, the npm
// launcher through `npx`, and the MCP bundle through the command and
// environment that its manifest yields for a host's settings. Each is asked
// for initialize, tools/list, the host inventory of a temporary SSH
// configuration and companion_run with the write opt-in off and on.
//
// tests/install/install.sh installs the artifacts and names them in the
// environment variables read below.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { getMcpConfigForManifest } from '@anthropic-ai/mcpb';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

import { readAll } from '../interop/fixture.mjs';

const env = process.env;
const VERSION = env.QOR_VERSION;
const TOOL_NAMES = [
  'companion_hosts', 'companion_inspect', 'companion_metrics', 'companion_logs', 'companion_run',
];
const RUN_DENIED = 'companion_run write/attach denied on MCP v1 (no elicitation channel)';
const RUN_ALLOWED = 'companion_run registered; live SSH inspect requires a companion CLI session';

// HOME holds the default SSH configuration; another one lies beside it for
// the installs that are pointed at a file explicitly.
const home = mkdtempSync(join(tmpdir(), 'qor-installed-'));
process.on('exit', () => rmSync(home, { recursive: true, force: true }));
mkdirSync(join(home, '.ssh'));
writeFileSync(join(home, '.ssh', 'config'), 'Host home-alpha\nHost *\n');
mkdirSync(join(home, 'work'));
writeFileSync(join(home, 'work', 'ssh_config'), 'Host alpha\nHost beta gamma\n');
const WORK_CONFIG = join(home, 'work', 'ssh_config');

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

// Installs started by a plain command with QOR_* settings in the host's env
// block, as the README's configurations do.
const commandInstalls = [
  { name: 'cmake --install', command: env.QOR_INSTALLED_PREFIX_BINARY, args: [] },
  { name: 'the .deb', command: env.QOR_INSTALLED_DEB_BINARY, args: [] },
  {
    name: 'npm through npx',
    command: 'npx',
    args: ['-y', 'qor-companion'],
    cwd: env.QOR_INSTALLED_NPM_DIR,
    env: NPX_QUIET,
  },
];

for (const install of commandInstalls) {
  describe(`installed by ${install.name}`, () => {
    const server = (settings) => ({
      command: install.command,
      args: install.args,
      cwd: install.cwd,
      env: { HOME: home, QOR_SSH_CONFIG: WORK_CONFIG, ...install.env, ...settings },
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

describe('the npm launcher', () => {
  it('passes input, output and exit status through untouched', () => {
    const input = [
      '{"jsonrpc":"2.0","id":1,"method":"initialize"}',
      'not json',
      '{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"companion_hosts"}}',
      '',
    ].join('\n');
    const childEnv = { PATH: env.PATH, HOME: home, QOR_SSH_CONFIG: WORK_CONFIG, ...NPX_QUIET };
    const direct = spawnSync(env.QOR_DIRECT_BINARY, { input, env: childEnv });
    const launched = spawnSync('npx', ['-y', 'qor-companion'],
      { input, env: childEnv, cwd: env.QOR_INSTALLED_NPM_DIR });
    assert.equal(launched.status, 0);
    assert.equal(launched.stderr.toString(), '');
    assert.ok(direct.stdout.length > 0);
    assert.deepEqual(launched.stdout, direct.stdout);
  });
});

describe('installed as an MCP bundle', () => {
  const bundleDir = env.QOR_INSTALLED_BUNDLE_DIR;
  const manifest = JSON.parse(readFileSync(join(bundleDir, 'manifest.json'), 'utf8'));

  // What a host starts for the user's settings, HOME included.
  async function hostServer(userConfig) {
    const config = await getMcpConfigForManifest({
      manifest,
      extensionPath: bundleDir,
      systemDirs: { HOME: home, DESKTOP: join(home, 'Desktop'), DOCUMENTS: join(home, 'Documents') },
      userConfig,
      pathSeparator: '/',
    });
    return { command: config.command, args: config.args, env: { HOME: home, ...config.env } };
  }

  it('declares the five tools and a binary entry point', () => {
    assert.equal(manifest.server.type, 'binary');
    assert.equal(manifest.version, VERSION);
    assert.deepEqual(manifest.tools.map((tool) => tool.name), TOOL_NAMES);
  });

  it('with the default settings reads ~/.ssh/config, refuses companion_run and loads no skill', async () => {
    const server = await hostServer({});
    assert.deepEqual(server.env, {
      HOME: home,
      QOR_COMPANION_MCP_ALLOW_WRITE: '0',
      QOR_MEMORY: '0',
      QOR_COMPANION_SKILL: '',
      QOR_COMPANION_SKILL_REF: 'companion-ssh.md',
      QOR_SSH_CONFIG: join(home, '.ssh', 'config'),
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
