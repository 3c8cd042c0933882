// The yardstick of the efficiency benchmark: an MCP server written the usual
// way, with the MCP TypeScript SDK's own Server and stdio transport, offering
// the same five tools as qor-companion with the same names, descriptions and
// input schemas. Its texts go back as they are: it sanitizes nothing, so an
// unknown tool's name is echoed whole, however long.
//
//   node bench/ts-server/server.mjs    (after `npm ci` in bench/ts-server)

import { readFileSync } from 'node:fs';

import { Server } from '@modelcontextprotocol/sdk/server/index.js';
import { StdioServerTransport } from '@modelcontextprotocol/sdk/server/stdio.js';
import {
  CallToolRequestSchema,
  ListToolsRequestSchema,
} from '@modelcontextprotocol/sdk/types.js';

const TOOL_NAMES = [
  'companion_hosts',
  'companion_inspect',
  'companion_metrics',
  'companion_logs',
  'companion_run',
];

const INSTRUCTIONS =
  'qor-companion: ZIV Ezizozavi ZAV. Host client per-tool approval remains the human gate. ' +
  'Write/attach companion_run stays denied unless QOR_COMPANION_MCP_ALLOW_WRITE=1.';

const NOT_LIVE_SUFFIX = ' registered; live SSH inspect requires a companion CLI session';
const RUN_DENIED = 'companion_run write/attach denied on MCP v1 (no elicitation channel)';

const TOOLS = TOOL_NAMES.map((name) => ({
  name,
  description: `qor ${name}`,
  inputSchema: { type: 'object', properties: {}, additionalProperties: true },
}));

// The first pattern of every "Host " line that has no wildcard, as the
// companion lists them; whitespace is simplified to what ssh configs use.
function hostInventory() {
  const path = process.env.QOR_SSH_CONFIG ??
    (process.env.HOME === undefined ? undefined : `${process.env.HOME}/.ssh/config`);
  if (path === undefined) return '';
  let text;
  try {
    text = readFileSync(path, 'utf8');
  } catch {
    return '';
  }
  const aliases = [];
  for (const line of text.split('\n')) {
    const trimmed = line.trim();
    if (!trimmed.startsWith('Host ')) continue;
    const first = trimmed.slice(5).trim().split(/\s+/)[0];
    if (first && !first.includes('*')) aliases.push(first);
  }
  return aliases.join('\n');
}

function toolText(name) {
  if (name === 'companion_hosts') return { text: hostInventory(), isError: false };
  if (name === 'companion_inspect' || name === 'companion_metrics' || name === 'companion_logs') {
    return { text: name + NOT_LIVE_SUFFIX, isError: true };
  }
  if (name === 'companion_run') {
    const allowed = process.env.QOR_COMPANION_MCP_ALLOW_WRITE === '1';
    return { text: allowed ? name + NOT_LIVE_SUFFIX : RUN_DENIED, isError: true };
  }
  return { text: `unknown companion tool: ${name}`, isError: true };
}

const server = new Server(
  { name: 'qor-companion', version: '1.0.0' },
  { capabilities: { tools: { listChanged: false } }, instructions: INSTRUCTIONS },
);

server.setRequestHandler(ListToolsRequestSchema, async () => ({ tools: TOOLS }));

server.setRequestHandler(CallToolRequestSchema, async (request) => {
  const { text, isError } = toolText(request.params.name);
  return { content: [{ type: 'text', text }], isError };
});

await server.connect(new StdioServerTransport());
