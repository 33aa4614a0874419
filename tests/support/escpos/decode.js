#!/usr/bin/env node
// Reads an ESC/POS job (a file named on the command line) with the npos parser, an ESC/POS reader written
// apart from Brenlo, and prints what a printer would do with it as JSON: the text (its bytes read as code
// page 858 here, since npos leaves text as bytes), the code pages chosen with ESC t, the cuts (GS V) and
// the drawer kicks (ESC p) in the order they come.
'use strict';

const fs = require('fs');
const npos = require('npos');

// Code page 858, bytes 0x80 to 0xFF, from the code page's published table.
const cp858High = [
  0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7,
  0x00ea, 0x00eb, 0x00e8, 0x00ef, 0x00ee, 0x00ec, 0x00c4, 0x00c5,
  0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9,
  0x00ff, 0x00d6, 0x00dc, 0x00f8, 0x00a3, 0x00d8, 0x00d7, 0x0192,
  0x00e1, 0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa, 0x00ba,
  0x00bf, 0x00ae, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb,
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00c1, 0x00c2, 0x00c0,
  0x00a9, 0x2563, 0x2551, 0x2557, 0x255d, 0x00a2, 0x00a5, 0x2510,
  0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x00e3, 0x00c3,
  0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x00a4,
  0x00f0, 0x00d0, 0x00ca, 0x00cb, 0x00c8, 0x20ac, 0x00cd, 0x00ce,
  0x00cf, 0x2518, 0x250c, 0x2588, 0x2584, 0x00a6, 0x00cc, 0x2580,
  0x00d3, 0x00df, 0x00d4, 0x00d2, 0x00f5, 0x00d5, 0x00b5, 0x00fe,
  0x00de, 0x00da, 0x00db, 0x00d9, 0x00fd, 0x00dd, 0x00af, 0x00b4,
  0x00ad, 0x00b1, 0x2017, 0x00be, 0x00b6, 0x00a7, 0x00f7, 0x00b8,
  0x00b0, 0x00a8, 0x00b7, 0x00b9, 0x00b3, 0x00b2, 0x25a0, 0x00a0
];

function decodeCp858(bytes) {
  let text = '';
  for (const byte of bytes) {
    text += String.fromCharCode(byte < 0x80 ? byte : cp858High[byte - 0x80]);
  }
  return text;
}

const job = fs.readFileSync(process.argv[2]);
npos.parser().parse(job).then((ast) => {
  const result = { text: '', codePages: [], cuts: 0, drawerKicks: [], commands: [] };
  for (const node of ast.tree) {
    const params = job.subarray(node.offset + 2, node.offset + node.length);
    if (node.ascii === 'ESC' || node.ascii === 'GS') {
      result.commands.push(node.ascii + ' ' + node.fn);
    }
    if (node.ascii === 'ESC' && node.fn === 't') {
      result.codePages.push(params[0]);
    } else if (node.ascii === 'GS' && node.fn === 'V') {
      result.cuts += 1;
    } else if (node.ascii === 'ESC' && node.fn === 'p') {
      result.drawerKicks.push(Array.from(params));
    }
  }
  for (const entry of ast.entries) {
    if (entry.type === 'text') {
      result.text += decodeCp858(entry.data);
    }
  }
  process.stdout.write(JSON.stringify(result));
}).catch((error) => {
  process.stderr.write(String(error) + '\n');
  process.exit(1);
});
