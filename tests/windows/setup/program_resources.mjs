// Each program carries the project's version information and the icon at every size Windows shows,
// and each of ours (not the setup program, whose manifest is NSIS's) a manifest that sets the UTF-8
// code page, read back with icoutils' wrestool and icotool.
// Usage: node program_resources.mjs VERSION PROGRAM.exe...
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import assert from 'node:assert/strict';

const [version, ...programs] = process.argv.slice(2);
const iconSizes = ['16x16', '24x24', '32x32', '48x48', '64x64', '256x256'];

// The string table of the version resource: its keys and values are UTF-16 strings ending in NUL.
function versionStrings(program) {
  const resource = execFileSync('wrestool', ['--extract', '--raw', '--type=version', program]);
  assert.ok(resource.length > 0, `${program} has no version information`);
  const text = resource.toString('utf16le');
  const strings = new Map();
  for (const key of ['FileVersion', 'ProductVersion', 'ProductName', 'OriginalFilename', 'FileDescription']) {
    const found = new RegExp(`${key}\\0+([^\\0]+)\\0`).exec(text);
    if (found) strings.set(key, found[1]);
  }
  return strings;
}

// The sizes of the program's icon, as icotool lists the icon wrestool extracts.
function iconSizesOf(program, folder) {
  const icon = join(folder, basename(program) + '.ico');
  execFileSync('wrestool', ['--extract', '--type=group_icon', '--output', icon, program]);
  const listing = execFileSync('icotool', ['--list', icon]).toString();
  return [...listing.matchAll(/--width=(\d+) --height=(\d+)/g)].map(([, width, height]) => `${width}x${height}`);
}

// The manifest Windows reads as it starts the program: resource type 24, number 1.
function manifestOf(program) {
  return execFileSync('wrestool', ['--extract', '--raw', '--type=24', '--name=1', program]).toString('utf8');
}

const folder = mkdtempSync(join(tmpdir(), 'mireloui-resources-'));
try {
  for (const program of programs) {
    const strings = versionStrings(program);
    assert.equal(strings.get('FileVersion'), version, program);
    assert.equal(strings.get('ProductVersion'), version, program);
    assert.equal(strings.get('ProductName'), 'mireloui', program);
    assert.equal(strings.get('OriginalFilename'), basename(program), program);
    assert.ok(strings.get('FileDescription'), `${program} has no description`);
    const sizes = iconSizesOf(program, folder);
    for (const size of iconSizes) assert.ok(sizes.includes(size), `${program}'s icon has no ${size}: ${sizes}`);
    if (basename(program).endsWith('-setup.exe')) continue;
    const manifest = manifestOf(program);
    assert.match(manifest, /<activeCodePage [^>]*>UTF-8<\/activeCodePage>/, `${program}: ${manifest}`);
    assert.match(manifest, /<requestedExecutionLevel level="asInvoker"/, program);
  }
  console.log(`version ${version}, the icon and the manifest in ${programs.map((program) => basename(program)).join(', ')}`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
