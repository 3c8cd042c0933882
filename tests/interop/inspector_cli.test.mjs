// Drives the built server once through the MCP Inspector's command-line mode,
// as a developer checking a server by hand would: each invocation starts the
// server, performs one method and prints its result as JSON.
//
// The server comes from QOR_COMPANION_BINARY, else the binary that CTest names
// in QOR_COMPANION_BUILT_BINARY, else the release build in the source tree.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { it } from 'node:test';

import { launch, scratchDirectory, SERVER_BINARY, sshConfigIn } from './fixture.mjs';

const INSPECTOR = fileURLToPath(new URL('node_modules/.bin/mcp-inspector', import.meta.url));

const scratch = scratchDirectory('qor-inspector-');
const sshConfig = sshConfigIn(scratch, 'Host alpha\nHost beta gamma\n');

// The server's command follows "--", so that the inspector takes none of an
// emulator's options for its own.
async function inspect(...args) {
  const { command, args: commandArgs } = launch(SERVER_BINARY);
  const { stdout } = await promisify(execFile)(
    INSPECTOR,
    ['--cli', '-e', `QOR_SSH_CONFIG=${sshConfig}`, ...args, '--', command, ...commandArgs],
    // The inspector keeps a catalogue of servers; it stays in the scratch directory.
    { env: { ...process.env, HOME: scratch, MCP_CATALOG_PATH: join(scratch, 'mcp.json') } },
  );
  return JSON.parse(stdout);
}

it('lists the five tools through the inspector', async () => {
  const { tools } = await inspect('--method', 'tools/list');
  assert.deepEqual(
    tools.map((tool) => [tool.name, tool.description]),
    ['companion_hosts', 'companion_inspect', 'companion_metrics', 'companion_logs', 'companion_run']
      .map((name) => [name, `qor ${name}`]),
  );
});

it('calls companion_hosts through the inspector', async () => {
  const result = await inspect('--method', 'tools/call', '--tool-name', 'companion_hosts');
  assert.deepEqual(result, { content: [{ type: 'text', text: 'alpha\nbeta' }], isError: false });
});
