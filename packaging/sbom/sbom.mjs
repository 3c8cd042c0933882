// Writes a CycloneDX bill of materials beside every release artifact in DIST,
// as <artifact>.cdx.json: the server binary each artifact holds and what
// that binary contains, each part with the version of the Debian package it
// came from and its licence; for the npm launcher, its script and the
// platform packages it depends on.
//
//   node sbom.mjs DIST BUILD...
//
// Each BUILD is a platform's build directory. What its binary contains is
// read from the build itself, never assumed: the libraries and start files
// from the linker's map (<binary>.map), header-only libraries from the
// headers its objects were compiled with (ninja's dependency log). A file
// that a Debian package installed names that package (dpkg -S); one that
// scripts/build-third-party.sh built names the Debian source it was built
// from. Two runs give the same bytes: the time is SOURCE_DATE_EPOCH's and the
// serial number is derived from the artifact's SHA-256.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, readdirSync, readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [dist, ...builds] = process.argv.slice(2);
const TIMESTAMP = new Date(Number(process.env.SOURCE_DATE_EPOCH) * 1000).toISOString()
  .replace('.000Z', 'Z');
const GCC_RUNTIME = 'GPL-3.0-or-later WITH GCC-exception-3.1';

// What each file the link took code from belongs to, by the Debian package
// that installed it (its name without the architecture, or "third-party"
// for scripts/build-third-party.sh's) and the file's name, and that part's
// licence. A file that no rule names fails the build: a new part of the
// binary needs its line here.
const PARTS = [
  [/^libc6-dev(-\w+-cross)?\//, 'glibc', 'LGPL-2.1-or-later'],
  [/^(libgcc-\d+-dev(-\w+-cross)?|gcc-mingw-w64-[\w-]+)\/(libgcc(_eh)?\.a|crt(begin|end)S?\.o)$/,
    'libgcc', GCC_RUNTIME],
  [/^(libstdc\+\+-\d+-dev(-\w+-cross)?|g\+\+-mingw-w64-[\w-]+)\/libstdc\+\+\.a$/, 'libstdc++', GCC_RUNTIME],
  [/^gcc-mingw-w64-[\w-]+\/libssp(_nonshared)?\.a$/, 'libssp', GCC_RUNTIME],
  [/^(libre2-dev|third-party)\/libre2\.a$/, 're2', 'BSD-3-Clause'],
  [/^mingw-w64-x86-64-dev\/lib(win)?pthread\.a$/, 'winpthreads', 'MIT AND BSD-3-Clause'],
  // The MinGW-w64 C runtime, its start files and the import libraries of
  // Windows' own DLLs.
  [/^mingw-w64-x86-64-dev\//, 'mingw-w64-crt', 'ZPL-2.1'],
  // The WebAssembly build's C library with its start files, and LLVM's C++
  // library and builtins for wasm32.
  [/^wasi-libc\//, 'wasi-libc', 'Apache-2.0 AND BSD-2-Clause AND BSD-3-Clause AND CC0-1.0 AND ISC AND MIT'],
  [/^libc\+\+-\d+-dev-wasm32\/libc\+\+\.a$/, 'libc++', 'Apache-2.0 WITH LLVM-exception'],
  [/^libc\+\+abi-\d+-dev-wasm32\/libc\+\+abi\.a$/, 'libc++abi', 'Apache-2.0 WITH LLVM-exception'],
  [/^libclang-rt-\d+-dev-wasm32\//, 'compiler-rt', 'Apache-2.0 WITH LLVM-exception'],
];
// Header-only libraries: a header that shows the library was compiled in,
// the Debian package that ships it (the Windows build copies the build
// machine's headers) and its licence.
const HEADER_ONLY = [
  ['/nlohmann/json.hpp', 'nlohmann-json', 'nlohmann-json3-dev', 'MIT'],
  ['/fast_float/fast_float.h', 'fast_float', 'libfast-float-dev', 'MIT OR Apache-2.0'],
];

const run = (command, args, options = {}) => execFileSync(command, args, { encoding: 'utf8', ...options });
const sha256 = (path) => createHash('sha256').update(readFileSync(path)).digest('hex');
const targetEnv = (build) => Object.fromEntries(
  readFileSync(join(build, 'packaging', 'target.env'), 'utf8').trim().split('\n')
    .map((line) => line.split(/=(.*)/s).slice(0, 2)));

// The library files and start files of the map's link that code came from:
// archives a member was taken from, and objects loaded whole. GNU ld's map
// starts their lines with them; wasm-ld's names them in the column of each
// piece of output, an object as "file.o:(symbol)".
function linkedFiles(map) {
  const files = new Set();
  for (const line of readFileSync(map, 'utf8').split('\n')) {
    const found = line.match(/^(\/\S+\.a)\(/) || line.match(/^LOAD (\/\S+\.o)$/)
      || line.match(/^\s.*\s(\/\S+\.a)\([^)]*\):\(/) || line.match(/^\s.*\s(\/\S+\.o):\(/);
    if (found) files.add(realpathSync(found[1]));
  }
  return [...files].sort();
}

// Debian's name of each of `files`' packages ("libc6-dev:amd64").
function debianPackages(files) {
  const owners = new Map();
  for (const line of run('dpkg', ['-S', ...files]).split('\n')) {
    const found = line.match(/^([^\s,]+): (\/.*)$/);
    if (found) owners.set(found[2], found[1]);
  }
  return owners;
}

const debianVersion = (pkg) => run('dpkg-query', ['-W', '-f=${Version}', pkg]);
const debianPurl = (name, version, arch) =>
  `pkg:deb/debian/${encodeURIComponent(name)}@${encodeURIComponent(version)}?arch=${arch}&distro=debian-12`;

// The recipe of the scripts/build-third-party.sh prefix that `file` lies
// in, or nothing for a file of the system.
function thirdPartyStamp(file) {
  for (let dir = dirname(file); dir !== dirname(dir); dir = dirname(dir)) {
    if (existsSync(join(dir, '.built-from'))) return join(dir, '.built-from');
  }
  return null;
}

// The part that scripts/build-third-party.sh built, from the Debian source
// its recipe names.
function thirdPartyOrigin(stamp, name) {
  const line = readFileSync(stamp, 'utf8').split('\n').find((l) => l.startsWith(`${name} `));
  if (!line) throw new Error(`${stamp} names no source of ${name}`);
  const version = line.slice(name.length + 1);
  return { version, purl: debianPurl(name, version, 'source'), origin: `Debian source package ${name}` };
}

// The headers that the objects of the server's libraries and program (those
// under src/) were compiled with, from ninja's dependency log.
function serverHeaders(build) {
  const headers = new Set();
  let server = false;
  for (const line of run('ninja', ['-C', build, '-t', 'deps'], { maxBuffer: 1 << 28 }).split('\n')) {
    if (!line.startsWith(' ')) server = line.startsWith('src/');
    else if (server) headers.add(line.trim());
  }
  return [...headers];
}

function component(target, name, licence, origin) {
  return {
    type: 'library',
    'bom-ref': `${target}/${name}`,
    name,
    version: origin.version,
    description: `from ${origin.origin}`,
    licenses: [{ expression: licence }],
    purl: origin.purl,
  };
}

// The server binary of a build and every part it contains.
function binaryOf(build) {
  const env = targetEnv(build);
  const binary = join(build, env.binary);
  const files = linkedFiles(`${binary}.map`);
  const owners = debianPackages(files.filter((f) => !thirdPartyStamp(f)));
  const parts = new Map();
  for (const file of files) {
    const stamp = thirdPartyStamp(file);
    const pkg = stamp ? 'third-party' : owners.get(file);
    if (!pkg) throw new Error(`${file} comes from no Debian package`);
    const [pkgName, arch] = pkg.split(':');
    const rule = PARTS.find(([pattern]) => pattern.test(`${pkgName}/${basename(file)}`));
    if (!rule) throw new Error(`${binary} links ${file}, which sbom.mjs has no licence for`);
    const [, name, licence] = rule;
    if (parts.has(name)) continue;
    let origin;
    if (stamp) {
      origin = thirdPartyOrigin(stamp, name);
    } else {
      const version = debianVersion(pkg);
      const pkgArch = arch || run('dpkg-query', ['-W', '-f=${Architecture}', pkg]);
      origin = { version, purl: debianPurl(pkgName, version, pkgArch), origin: `Debian package ${pkg}` };
    }
    parts.set(name, component(env.target, name, licence, origin));
  }
  const headers = serverHeaders(build);
  for (const [header, name, pkg, licence] of HEADER_ONLY) {
    if (!headers.some((h) => h.endsWith(header))) continue;
    const version = debianVersion(pkg);
    parts.set(name, component(env.target, name, licence,
      { version, purl: debianPurl(pkg, version, 'all'), origin: `Debian package ${pkg}` }));
  }
  const app = {
    type: 'application',
    'bom-ref': `${env.target}/qor-companion`,
    name: 'qor-companion',
    version: env.version,
    description: `the server binary for ${env.target}`,
    licenses: [{ expression: 'MIT' }],
    purl: `pkg:github/qor-companion/qor-companion@${env.version}`,
    hashes: [{ alg: 'SHA-256', content: sha256(binary) }],
  };
  return { env, app, parts: [...parts.values()].sort((a, b) => a.name.localeCompare(b.name)) };
}

// A name-based (version 5) UUID of `name`.
function uuidOf(name) {
  const namespace = Buffer.from('6ba7b8119dad11d180b400c04fd430c8', 'hex'); // the URL namespace
  const bytes = createHash('sha1').update(namespace).update(name).digest().subarray(0, 16);
  bytes[6] = (bytes[6] & 0x0f) | 0x50;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = bytes.toString('hex');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

function writeBom(artifact, type, components, dependencies) {
  const path = join(dist, artifact);
  const digest = sha256(path);
  const bom = {
    $schema: 'http://cyclonedx.org/schema/bom-1.6.schema.json',
    bomFormat: 'CycloneDX',
    specVersion: '1.6',
    serialNumber: `urn:uuid:${uuidOf(`qor-companion:${artifact}:${digest}`)}`,
    version: 1,
    metadata: {
      timestamp: TIMESTAMP,
      component: {
        type, 'bom-ref': artifact, name: artifact, version: VERSION,
        licenses: [{ expression: 'MIT' }],
        hashes: [{ alg: 'SHA-256', content: digest }],
      },
    },
    components,
    dependencies: [{ ref: artifact, dependsOn: dependencies }, ...components.map((c) => ({
      ref: c['bom-ref'], dependsOn: c.dependsOn ?? [],
    }))],
  };
  for (const c of components) delete c.dependsOn;
  writeFileSync(`${path}.cdx.json`, `${JSON.stringify(bom, null, 2)}\n`);
}

// The artifacts that hold binaries: each build's own, and the OCI layout,
// which holds every Linux one.
const binaries = builds.map(binaryOf);
const VERSION = binaries[0].env.version;
const binaryComponents = (b) => [{ ...b.app, dependsOn: b.parts.map((p) => p['bom-ref']) }, ...b.parts];
const written = new Set();
const bomOf = (artifact, type, held) => {
  writeBom(artifact, type, held.flatMap(binaryComponents), held.map((b) => b.app['bom-ref']));
  written.add(artifact);
};
for (const b of binaries) {
  const { target, npm_platform: npm, deb_arch: deb } = b.env;
  const own = [`qor-companion-${VERSION}-${target}.tar.gz`, `qor-companion-${VERSION}-${target}.zip`,
    `qor-companion_${VERSION}_${deb}.deb`, `qor-companion-${npm}-${VERSION}.tgz`,
    `qor-companion-${VERSION}-${b.env.bundle_platform}.mcpb`];
  for (const artifact of own.filter((a) => existsSync(join(dist, a)))) bomOf(artifact, 'file', [b]);
  const image = `qor-companion-${VERSION}-${target}-docker.tar`;
  if (existsSync(join(dist, image))) bomOf(image, 'container', [b]);
}
bomOf(`qor-companion-${VERSION}-oci.tar`, 'container', binaries.filter((b) => b.env.deb_arch));

// The npm launcher: its script, and the platform packages that npm chooses
// from as optional dependencies.
const launcher = `qor-companion-${VERSION}.tgz`;
const script = fileURLToPath(new URL('../npm/qor-companion/bin/qor-companion.js', import.meta.url));
writeBom(launcher, 'file', [
  {
    type: 'file', 'bom-ref': 'bin/qor-companion.js', name: 'bin/qor-companion.js', version: VERSION,
    licenses: [{ expression: 'MIT' }], hashes: [{ alg: 'SHA-256', content: sha256(script) }],
  },
  ...binaries.map((b) => ({
    type: 'library', 'bom-ref': `@qor-companion/${b.env.npm_platform}`, group: '@qor-companion',
    name: b.env.npm_platform, version: VERSION, scope: 'optional', licenses: [{ expression: 'MIT' }],
    purl: `pkg:npm/%40qor-companion/${b.env.npm_platform}@${VERSION}`,
  })),
], ['bin/qor-companion.js', ...binaries.map((b) => `@qor-companion/${b.env.npm_platform}`)]);
written.add(launcher);

// Every artifact has its bill; the registry entry and the checksums are
// about the artifacts, not artifacts themselves.
const missing = readdirSync(dist).filter((f) => !written.has(f) && !f.endsWith('.cdx.json')
  && f !== 'server.json' && f !== 'SHA256SUMS');
if (missing.length > 0) throw new Error(`no bill of materials for ${missing.join(', ')}`);
