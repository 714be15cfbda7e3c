// The fonts the look references are drawn with, and nothing else: the look journeys give Chromium a
// font configuration of its own that holds only these files, as Debian installs them (scripts/setup
// installs the packages). Another font on the machine then changes no picture, and a missing one
// fails the journey by its name before any picture is compared.

import { existsSync, mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { scratchDir } from './harness.mjs';

const FONT_ROOT = '/usr/share/fonts/truetype';

export const LOOK_FONTS = [
  { family: 'DejaVu Sans', debianPackage: 'fonts-dejavu-core', files: ['dejavu/DejaVuSans.ttf', 'dejavu/DejaVuSans-Bold.ttf'] },
  {
    family: 'DejaVu Sans Mono',
    debianPackage: 'fonts-dejavu-core',
    files: ['dejavu/DejaVuSansMono.ttf', 'dejavu/DejaVuSansMono-Bold.ttf'],
  },
  { family: 'Noto Color Emoji', debianPackage: 'fonts-noto-color-emoji', files: ['noto/NotoColorEmoji.ttf'] },
];

const pathOf = (file) => join(FONT_ROOT, file);

/** Every look font's files, or an error that names the fonts missing and the packages that bring them. */
function fontFiles() {
  const missing = LOOK_FONTS.map((font) => ({ ...font, files: font.files.map(pathOf).filter((path) => !existsSync(path)) })).filter(
    ({ files }) => files.length > 0,
  );
  if (missing.length > 0) {
    const named = missing.map(({ family, debianPackage, files }) => `${family} (Debian's ${debianPackage}: ${files.join(', ')} missing)`);
    throw new Error(`the look references need the fonts ${named.join('; ')}; scripts/setup installs them`);
  }
  return LOOK_FONTS.flatMap(({ files }) => files.map(pathOf));
}

const alias = (generic, family) => `  <alias binding="same"><family>${generic}</family><prefer><family>${family}</family></prefer></alias>`;

/**
 * A font configuration with the look fonts alone, Debian's rendering defaults spelled out (grey
 * anti-aliasing, slight hinting), as the environment Chromium takes it in.
 */
export function lookFontEnvironment() {
  const dir = scratchDir('look-fonts');
  const fonts = join(dir, 'fonts');
  mkdirSync(fonts);
  for (const file of fontFiles()) symlinkSync(file, join(fonts, basename(file)));
  const config = join(dir, 'fonts.conf');
  writeFileSync(
    config,
    [
      '<?xml version="1.0"?>',
      '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">',
      '<fontconfig>',
      `  <dir>${fonts}</dir>`,
      `  <cachedir>${join(dir, 'cache')}</cachedir>`,
      alias('sans-serif', 'DejaVu Sans'),
      alias('system-ui', 'DejaVu Sans'),
      alias('monospace', 'DejaVu Sans Mono'),
      alias('emoji', 'Noto Color Emoji'),
      '  <match target="font">',
      '    <edit name="antialias" mode="assign"><bool>true</bool></edit>',
      '    <edit name="hinting" mode="assign"><bool>true</bool></edit>',
      '    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>',
      '    <edit name="rgba" mode="assign"><const>none</const></edit>',
      '    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>',
      '  </match>',
      '</fontconfig>',
      '',
    ].join('\n'),
  );
  return { FONTCONFIG_FILE: config };
}

/**
 * The font families that drew the text of the elements `selector` finds, as Chromium reports them.
 * A check that the look fonts are the ones in use, not a fallback of the machine's.
 */
export async function familiesDrawing(page, selector) {
  const session = await page.context().newCDPSession(page);
  try {
    await session.send('DOM.enable');
    await session.send('CSS.enable');
    const { root } = await session.send('DOM.getDocument', { depth: -1 });
    const { nodeIds } = await session.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector });
    const families = new Set();
    for (const nodeId of nodeIds) {
      const { fonts } = await session.send('CSS.getPlatformFontsForNode', { nodeId });
      for (const font of fonts) families.add(font.familyName);
    }
    return [...families].sort();
  } finally {
    await session.detach();
  }
}
