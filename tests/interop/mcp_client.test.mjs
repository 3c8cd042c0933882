// Drives the built server with the MCP SDK's own client over stdio, so that a
// reply the SDK would reject, or read differently from what the server meant,
// shows up as a failure here. Each session starts a fresh server process with
// a controlled environment: HOME is an empty temporary directory and the SSH
// client configuration is a small file beside it.
//
// The server comes from QOR_COMPANION_BINARY, else the binary that CTest names
// in QOR_COMPANION_BUILT_BINARY, else the release build in the source tree.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import {
  ErrorCode,
  InitializeResultSchema,
  ListToolsResultSchema,
  McpError,
  ResultSchema,
  SUPPORTED_PROTOCOL_VERSIONS,
} from '@modelcontextprotocol/sdk/types.js';

import { launch, readAll, scratchDirectory, SERVER_BINARY, sshConfigIn } from './fixture.mjs';

const TOOL_NAMES = [
  'companion_hosts',
  'companion_inspect',
  'companion_metrics',
  'companion_logs',
  'companion_run',
];

const ENVELOPE_META = {
  'io.modelcontextprotocol/protocolVersion': '2026-07-28',
  'io.modelcontextprotocol/clientCapabilities': {},
};

const home = scratchDirectory('qor-interop-');
const sshConfig = sshConfigIn(home, 'Host alpha\nHost beta gamma\nHost *\n');

// Starts a server and completes the initialize handshake. `received` holds
// every message from the server as it came off the wire, before the SDK's
// schemas drop members they do not know. close() ends the session and
// resolves with everything the server wrote to stderr.
async function openSession(extraEnv = {}) {
  const transport = new StdioClientTransport({
    ...launch(SERVER_BINARY),
    env: { HOME: home, QOR_SSH_CONFIG: sshConfig, ...extraEnv },
    stderr: 'pipe',
  });
  const stderrText = readAll(transport.stderr);
  const received = [];
  // The client chains its own handler after one already set on the transport.
  transport.onmessage = (message) => received.push(message);
  const client = new Client({ name: 'qor-interop-test', version: '1.0.0' });
  await client.connect(transport);
  return {
    client,
    received,
    async close() {
      await client.close();
      return stderrText;
    },
  };
}

// Sessions shared by a group of tests: opened before the group, closed after.
function sharedSession() {
  const holder = {};
  before(async () => { holder.session = await openSession(); });
  after(() => holder.session?.close());
  return () => holder.session;
}

function isMethodNotFound(error) {
  return error instanceof McpError && error.code === ErrorCode.MethodNotFound;
}

// Builds without tool calls answer tools/call with "method not found"; their
// tests are then skipped rather than failed.
async function toolCallsServed() {
  const session = await openSession();
  try {
    await session.client.callTool({ name: 'companion_hosts', arguments: {} });
    return true;
  } catch (error) {
    if (isMethodNotFound(error)) return false;
    throw error;
  } finally {
    await session.close();
  }
}

const skipToolCalls = (await toolCallsServed())
  ? false
  : 'this build answers tools/call with method not found';

describe('initialize handshake', () => {
  const session = sharedSession();
  const client = () => session().client;

  it('reports the server name and version', () => {
    assert.deepEqual(client().getServerVersion(), { name: 'qor-companion', version: '1.0.0' });
  });

  it('announces the tools capability without list changes, and nothing else', () => {
    const expected = { tools: { listChanged: false } };
    assert.deepEqual(client().getServerCapabilities(), expected);
    assert.deepEqual(session().received[0].result.capabilities, expected);
  });

  it('hands over instructions that begin with the server name', () => {
    const instructions = client().getInstructions();
    assert.equal(typeof instructions, 'string');
    assert.ok(instructions.startsWith('qor-companion: '), instructions);
  });

  // The SDK disconnects from a server whose answer is not in its own list.
  it('answers every revision the SDK offers with one the SDK accepts', async () => {
    const negotiated = ['2024-11-05', '2025-03-26', '2025-06-18', '2025-11-25'];
    for (const requested of SUPPORTED_PROTOCOL_VERSIONS) {
      const result = await client().request(
        {
          method: 'initialize',
          params: {
            protocolVersion: requested,
            capabilities: {},
            clientInfo: { name: 'qor-interop-test', version: '1.0.0' },
          },
        },
        InitializeResultSchema,
      );
      const expected = negotiated.includes(requested) ? requested : '2025-11-25';
      assert.equal(result.protocolVersion, expected, `requested ${requested}`);
      assert.ok(SUPPORTED_PROTOCOL_VERSIONS.includes(result.protocolVersion));
    }
  });
});

describe('tools/list', () => {
  const session = sharedSession();

  it('lists the five tools in order, each with its description and an open schema', async () => {
    const expected = TOOL_NAMES.map((name) => ({
      name,
      description: `qor ${name}`,
      inputSchema: { type: 'object', properties: {}, additionalProperties: true },
    }));
    assert.deepEqual(await session().client.listTools(), { tools: expected });
    assert.deepEqual(session().received.at(-1).result, { tools: expected });
  });
});

describe('ping', () => {
  const session = sharedSession();
  const client = () => session().client;

  it('is answered with method not found', async () => {
    await assert.rejects(client().ping(), (error) => {
      assert.ok(isMethodNotFound(error), String(error));
      assert.match(error.message, /: method not found: ping$/);
      return true;
    });
  });
});

describe('envelope revision', () => {
  const session = sharedSession();
  const client = () => session().client;

  it('returns the tool list with result metadata appended', async () => {
    const plain = await client().listTools();
    const enveloped = await client().request(
      { method: 'tools/list', params: { _meta: ENVELOPE_META } },
      ListToolsResultSchema,
    );
    assert.deepEqual(enveloped.tools, plain.tools);
    assert.equal(enveloped.resultType, 'complete');
    assert.equal(enveloped.ttlMs, 300000);
    assert.equal(enveloped.cacheScope, 'private');
    assert.deepEqual(enveloped._meta, {
      'io.modelcontextprotocol/serverInfo': { name: 'qor-companion', version: '1.0.0' },
    });
  });

  it('serves server/discover only under the envelope', async () => {
    await assert.rejects(
      client().request({ method: 'server/discover' }, ResultSchema),
      (error) => error instanceof McpError && error.code === ErrorCode.InvalidParams,
    );
    const discovered = await client().request(
      { method: 'server/discover', params: { _meta: ENVELOPE_META } },
      ResultSchema,
    );
    assert.deepEqual(discovered.supportedVersions, ['2026-07-28']);
    assert.deepEqual(discovered.capabilities, { tools: { listChanged: false } });
    assert.ok(discovered.instructions.startsWith('qor-companion: '));
  });
});

describe('tools/call', () => {
  const DENIED_RUN = 'companion_run write/attach denied on MCP v1 (no elicitation channel)';
  const notLive = (name) => `${name} registered; live SSH inspect requires a companion CLI session`;

  const cases = [
    { name: 'companion_hosts', isError: false, text: 'alpha\nbeta' },
    { name: 'companion_inspect', isError: true, text: notLive('companion_inspect') },
    { name: 'companion_metrics', isError: true, text: notLive('companion_metrics') },
    { name: 'companion_logs', isError: true, text: notLive('companion_logs') },
    { name: 'companion_run', isError: true, text: DENIED_RUN },
    { name: 'companion_run', env: { QOR_COMPANION_MCP_ALLOW_WRITE: 'true' }, isError: true, text: DENIED_RUN },
    { name: 'companion_run', env: { QOR_COMPANION_MCP_ALLOW_WRITE: '1' }, isError: true, text: notLive('companion_run') },
    { name: 'Companion_hosts', isError: true, text: 'unknown companion tool: Companion_hosts' },
  ];

  for (const { name, env = {}, isError, text } of cases) {
    const settings = Object.entries(env).map(([key, value]) => ` with ${key}=${value}`).join('');
    it(`${name}${settings} answers ${JSON.stringify(text)}`, { skip: skipToolCalls }, async () => {
      const session = await openSession(env);
      try {
        const result = await session.client.callTool({ name, arguments: { host: 'alpha' } });
        assert.deepEqual(result, { content: [{ type: 'text', text }], isError });
      } finally {
        await session.close();
      }
    });
  }
});

it('sends only replies on stdout and nothing on stderr over a whole session', async () => {
  const session = await openSession();
  let requests = 1;
  await session.client.listTools();
  requests += 1;
  await assert.rejects(session.client.ping());
  requests += 1;
  if (!skipToolCalls) {
    for (const name of TOOL_NAMES) await session.client.callTool({ name });
    requests += TOOL_NAMES.length;
  }
  assert.equal(await session.close(), '');
  assert.deepEqual(
    session.received.map((message) => message.id),
    Array.from({ length: requests }, (_, id) => id),
  );
});
