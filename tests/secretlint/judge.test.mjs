// Renders every corpus text with freshly generated fake secrets, sanitizes it
// with the default and with the strict profile, and lets secretlint's
// recommended preset judge all three versions. Every text must carry a
// finding as written; none may remain after the strict profile.
//
// A corpus text marks each fake secret as @@template@@, where "{A34}" stands
// for 34 random letters and digits, "{L34}" letters, "{B20}" letters, digits
// and "_", "{b40}" Base64 characters, "{h8}" lower-case hex digits, "{U11}"
// upper-case letters and digits, "{d5}" decimal digits.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { randomInt } from "node:crypto";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

const DRIVER = process.env.QOR_SANITIZE_TEXT;
const CORPUS = process.env.QOR_SECRETLINT_CORPUS;
const SECRETLINT = path.resolve("node_modules/.bin/secretlint");

const ALPHABETS = {
  A: "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
  L: "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
  B: "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_",
  b: "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
  h: "0123456789abcdef",
  U: "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
  d: "0123456789",
};

function fake(template) {
  return template.replace(/\{([ALBbhUd])(\d+)\}/g, (_, kind, count) => {
    const alphabet = ALPHABETS[kind];
    let text = "";
    for (let i = 0; i < Number(count); i++) text += alphabet[randomInt(alphabet.length)];
    return text;
  });
}

function render(template) {
  return template.replace(/@@(.+?)@@/g, (_, inner) => fake(inner));
}

// Findings per file name in one directory.
function scan(dir) {
  const run = spawnSync(SECRETLINT, ["--format", "json", "--secretlintrc",
    path.resolve(".secretlintrc.json"), path.join(dir, "*")], { encoding: "utf8" });
  assert.ok(run.status === 0 || run.status === 1, `secretlint failed: ${run.stderr}`);
  const findings = {};
  for (const result of JSON.parse(run.stdout)) {
    findings[path.basename(result.filePath)] = result.messages.map(
      (m) => `${m.ruleId.replace("@secretlint/secretlint-rule-", "")}: ${m.message}`);
  }
  return findings;
}

function count(findings) {
  return Object.values(findings).reduce((sum, list) => sum + list.length, 0);
}

test("the strict profile leaves no secretlint finding in the corpus", () => {
  const work = mkdtempSync(path.join(tmpdir(), "qor-secretlint-"));
  try {
    const versions = { written: [], default: [], strict: ["strict"] };
    for (const name of Object.keys(versions)) mkdirSync(path.join(work, name));
    const names = readdirSync(CORPUS).sort();
    for (const name of names) {
      const text = render(readFileSync(path.join(CORPUS, name), "utf8"));
      writeFileSync(path.join(work, "written", name), text);
      for (const version of ["default", "strict"]) {
        const output = execFileSync(DRIVER, versions[version], { input: text });
        writeFileSync(path.join(work, version, name), output);
      }
    }
    const written = scan(path.join(work, "written"));
    const afterDefault = scan(path.join(work, "default"));
    const afterStrict = scan(path.join(work, "strict"));
    console.log(`${names.length} texts; secretlint findings: ${count(written)} as written, ` +
      `${count(afterDefault)} after the default profile, ${count(afterStrict)} after the strict profile`);
    for (const name of names) {
      assert.ok((written[name] ?? []).length > 0, `${name}: no finding as written`);
      assert.deepEqual(afterStrict[name] ?? [], [], `${name}: findings after the strict profile`);
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});
