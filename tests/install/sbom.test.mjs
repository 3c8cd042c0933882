// Checks the bill of materials beside each release artifact in QOR_DIST:
// valid CycloneDX by the CycloneDX library's strict schema, about the very
// bytes of its artifact, naming the server binary and its parts with a
// version and a licence each, and listed in SHA256SUMS like the artifacts.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { Spec, Validation } from '@cyclonedx/cyclonedx-library';

const DIST = process.env.QOR_DIST;
const files = readdirSync(DIST);
const artifacts = files.filter((f) => !f.endsWith('.cdx.json') && f !== 'server.json' && f !== 'SHA256SUMS');
const sums = readFileSync(join(DIST, 'SHA256SUMS'), 'utf8');
const sha256 = (path) => createHash('sha256').update(readFileSync(path)).digest('hex');
const validator = new Validation.JsonStrictValidator(Spec.Version.v1dot6);

// What the server binary of each system contains, no more and no less.
const PARTS = {
  linux: ['fast_float', 'glibc', 'libgcc', 'libstdc++', 'nlohmann-json', 'qor-companion', 're2'],
  windows: ['fast_float', 'libgcc', 'libssp', 'libstdc++', 'mingw-w64-crt', 'nlohmann-json',
    'qor-companion', 're2', 'winpthreads'],
  wasm32: ['compiler-rt', 'fast_float', 'libc++', 'nlohmann-json', 'qor-companion', 're2',
    'wasi-libc'],
};

describe('bill of materials', () => {
  it('every artifact has one, and SHA256SUMS lists it', () => {
    for (const artifact of artifacts) {
      assert.ok(files.includes(`${artifact}.cdx.json`), artifact);
      assert.match(sums, new RegExp(`  ${artifact.replaceAll('.', '\\.')}\\.cdx\\.json\\n`));
    }
  });

  for (const artifact of artifacts) {
    it(artifact, async () => {
      const text = readFileSync(join(DIST, `${artifact}.cdx.json`), 'utf8');
      assert.equal(await validator.validate(text), null);
      const bom = JSON.parse(text);
      assert.deepEqual(bom.metadata.component.hashes,
        [{ alg: 'SHA-256', content: sha256(join(DIST, artifact)) }]);
      for (const component of bom.components) {
        assert.ok(component.version, component['bom-ref']);
        assert.ok(component.licenses.length > 0, component['bom-ref']);
      }
      const refs = new Set(bom.components.map((c) => c['bom-ref']));
      for (const { dependsOn } of bom.dependencies) {
        for (const ref of dependsOn) assert.ok(refs.has(ref), ref);
      }
      const binaries = bom.components.filter((c) => c.name === 'qor-companion');
      if (/^qor-companion-[\d.]+\.tgz$/.test(artifact)) {
        // The launcher holds no binary; npm adds one of its platform packages.
        assert.equal(binaries.length, 0);
        assert.equal(bom.components.filter((c) => c.scope === 'optional').length, 4);
        return;
      }
      assert.equal(binaries.length, artifact.endsWith('-oci.tar') ? 2 : 1);
      for (const binary of binaries) {
        const target = binary['bom-ref'].split('/')[0];
        const names = bom.components.filter((c) => c['bom-ref'].startsWith(`${target}/`))
          .map((c) => c.name).sort();
        assert.deepEqual(names, PARTS[target.split('-')[0]], target);
      }
    });
  }
});
