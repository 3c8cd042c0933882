// Turns an OCI image layout whose images are tagged with their architecture
// into one of a single tag: an image index that names each image with its
// platform, so that a runtime pulls or loads the image of its machine.
//
//   node image-index.mjs LAYOUT TAG ARCHITECTURE...
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [layout, tag, ...architectures] = process.argv.slice(2);
const REF_NAME = 'org.opencontainers.image.ref.name';
const INDEX_TYPE = 'application/vnd.oci.image.index.v1+json';

// Writes `json` as a blob of the layout and returns its descriptor.
function writeBlob(mediaType, json) {
  const bytes = Buffer.from(JSON.stringify(json));
  const hex = createHash('sha256').update(bytes).digest('hex');
  writeFileSync(join(layout, 'blobs', 'sha256', hex), bytes);
  return { mediaType, digest: `sha256:${hex}`, size: bytes.length };
}

const indexPath = join(layout, 'index.json');
const tagged = JSON.parse(readFileSync(indexPath, 'utf8')).manifests;
const manifests = architectures.map((architecture) => {
  const { annotations, ...descriptor } = tagged.find((d) => d.annotations?.[REF_NAME] === architecture);
  const variant = architecture === 'arm64' ? { variant: 'v8' } : {};
  return { ...descriptor, platform: { architecture, os: 'linux', ...variant } };
});
const index = writeBlob(INDEX_TYPE, { schemaVersion: 2, mediaType: INDEX_TYPE, manifests });
writeFileSync(indexPath, JSON.stringify({
  schemaVersion: 2,
  manifests: [{ ...index, annotations: { [REF_NAME]: tag } }],
}));
