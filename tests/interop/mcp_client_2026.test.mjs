// Drives the built server with the SDK's current client pinned to the
// 2026-07-28 revision: the client probes with server/discover in a
// throw-away process, then sends the envelope in params._meta with every
// request, reads the server identity from the result metadata and caches the
// tool list for as long as "ttlMs" allows.
//
// The server comes from QOR_COMPANION_BINARY, else the binary that CTest names
// in QOR_COMPANION_BUILT_BINARY, else the release build in the source tree.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { Client } from '@modelcontextprotocol/client';
import { StdioClientTransport } from '@modelcontextprotocol/client/stdio';

import { launch, readAll, scratchDirectory, SERVER_BINARY, sshConfigIn } from './fixture.mjs';

const SERVER_INFO = { name: 'qor-companion', version: '1.0.0' };
const CLIENT_INFO = { name: 'qor-interop-2026', version: '1.0.0' };
const DENIED_RUN = 'companion_run write/attach denied on MCP v1 (no elicitation channel)';

const home = scratchDirectory('qor-interop-2026-');
const sshConfig = sshConfigIn(home, 'Host alpha\nHost beta gamma\nHost *\n');

// Connects a pinned client. `sent` and `received` hold the messages of the
// session's own process as they crossed the pipe; the discovery probe runs
// in a separate process and shows up in neither.
async function openSession(extraEnv = {}) {
  const transport = new StdioClientTransport({
    ...launch(SERVER_BINARY),
    env: { HOME: home, QOR_SSH_CONFIG: sshConfig, ...extraEnv },
    stderr: 'pipe',
  });
  const stderrText = readAll(transport.stderr);
  const sent = [];
  const received = [];
  const send = transport.send.bind(transport);
  transport.send = (message, options) => {
    sent.push(message);
    return send(message, options);
  };
  transport.onmessage = (message) => received.push(message);
  const client = new Client(CLIENT_INFO, {
    versionNegotiation: { mode: { pin: '2026-07-28' } },
  });
  await client.connect(transport);
  return {
    client,
    sent,
    received,
    async close() {
      await client.close();
      return stderrText;
    },
  };
}

describe('a client pinned to 2026-07-28', () => {
  const holder = {};
  before(async () => { holder.session = await openSession(); });
  after(() => holder.session?.close());
  const session = () => holder.session;
  const client = () => session().client;

  it('negotiates the revision through server/discover, away from the session', () => {
    assert.equal(client().getProtocolEra(), 'modern');
    assert.equal(client().getNegotiatedProtocolVersion(), '2026-07-28');
    const discovered = client().getDiscoverResult();
    assert.deepEqual(discovered.supportedVersions, ['2026-07-28']);
    assert.deepEqual(discovered.capabilities, { tools: { listChanged: false } });
    assert.ok(discovered.instructions.startsWith('qor-companion: '));
    assert.equal(discovered.ttlMs, 0);
    assert.equal(discovered.cacheScope, 'private');
    assert.deepEqual(session().sent, [], 'nothing was sent to the session process yet');
  });

  it('knows the server by the identity in the result metadata', () => {
    assert.deepEqual(client().getServerVersion(), SERVER_INFO);
    assert.equal(client().getInstructions(), client().getDiscoverResult().instructions);
  });

  it('fetches the tool list once and serves it from its cache afterwards', async () => {
    const first = await client().listTools();
    const second = await client().listTools();
    assert.deepEqual(second.tools, first.tools);
    assert.deepEqual(
      first.tools.map((tool) => tool.name),
      ['companion_hosts', 'companion_inspect', 'companion_metrics', 'companion_logs', 'companion_run'],
    );
    const lists = session().sent.filter((message) => message.method === 'tools/list');
    assert.equal(lists.length, 1);
    const reply = session().received.find((message) => message.id === lists[0].id);
    assert.equal(reply.result.resultType, 'complete');
    assert.equal(reply.result.ttlMs, 300000);
    assert.equal(reply.result.cacheScope, 'private');
    assert.deepEqual(reply.result._meta, { 'io.modelcontextprotocol/serverInfo': SERVER_INFO });
  });

  it('sends the envelope with every request and gets metadata on every result', async () => {
    const result = await client().callTool({ name: 'companion_hosts', arguments: {} });
    assert.deepEqual(result.content, [{ type: 'text', text: 'alpha\nbeta' }]);
    assert.equal(result.isError, false);
    assert.ok(session().sent.length > 0);
    for (const request of session().sent) {
      const meta = request.params._meta;
      assert.equal(meta['io.modelcontextprotocol/protocolVersion'], '2026-07-28', request.method);
      assert.equal(typeof meta['io.modelcontextprotocol/clientCapabilities'], 'object');
      assert.deepEqual(meta['io.modelcontextprotocol/clientInfo'], CLIENT_INFO);
    }
    for (const reply of session().received) {
      assert.equal(reply.result.resultType, 'complete');
      assert.deepEqual(reply.result._meta, { 'io.modelcontextprotocol/serverInfo': SERVER_INFO });
    }
    const call = session().received.at(-1).result;
    assert.equal('ttlMs' in call, false, 'a tool call is not cacheable');
  });
});

describe('the write gate under the envelope', () => {
  const cases = [
    { env: {}, text: DENIED_RUN },
    { env: { QOR_COMPANION_MCP_ALLOW_WRITE: '1' },
      text: 'companion_run registered; live SSH inspect requires a companion CLI session' },
  ];
  for (const { env, text } of cases) {
    it(`answers companion_run with ${JSON.stringify(text)} for ${JSON.stringify(env)}`, async () => {
      const session = await openSession(env);
      try {
        const result = await session.client.callTool({ name: 'companion_run', arguments: {} });
        assert.deepEqual(result.content, [{ type: 'text', text }]);
        assert.equal(result.isError, true);
      } finally {
        assert.equal(await session.close(), '');
      }
    });
  }
});
