// Prints the registry entry for a release: the configured template with the
// npm launcher's SHA-256 filled in, its bundle entry repeated for each
// bundle with that bundle's file name and SHA-256, and the container image
// given the launcher's settings.
//
//   node server-json.mjs TEMPLATE LAUNCHER_TGZ BUNDLE...
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';

const [template, launcher, ...bundles] = process.argv.slice(2);
const sha256 = (path) => createHash('sha256').update(readFileSync(path)).digest('hex');

const entry = JSON.parse(readFileSync(template, 'utf8'));
const npm = entry.packages.find((p) => p.registryType === 'npm');
const bundleModel = JSON.stringify(entry.packages.find((p) => p.registryType === 'mcpb'));
npm.fileSha256 = sha256(launcher);
// The container image takes the same settings as the launcher.
const oci = entry.packages.find((p) => p.registryType === 'oci');
oci.environmentVariables = npm.environmentVariables;
entry.packages = [
  npm,
  ...bundles.map((bundle) => JSON.parse(bundleModel
    .replace('%MCPB_FILE%', basename(bundle))
    .replace('%MCPB_SHA256%', sha256(bundle)))),
  oci,
];
process.stdout.write(`${JSON.stringify(entry, null, 2)}\n`);
