// The page's table of commands (page/src/lib/commands.ts) against the program's own: the same
// names, each with the same argument keys of the same kinds. Either side changed alone fails here.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import assert from 'node:assert/strict';
import { test } from 'node:test';

const source = new URL('../../page/src/lib/commands.ts', import.meta.url);
const ts = createRequire(new URL('../../page/package.json', import.meta.url))('typescript');

/** {name: {argument: "text" | "texts"}} from `COMMANDS = { name: command<Args>()(check), ... }`. */
export function pageCommands(text) {
  const file = ts.createSourceFile('commands.ts', text, ts.ScriptTarget.Latest, true);
  const fail = (node, what) => {
    throw new Error(`commands.ts: ${what}: ${node.getText(file)}`);
  };
  const kindOf = (type) => {
    if (type.kind === ts.SyntaxKind.StringKeyword) return 'text';
    if (ts.isArrayTypeNode(type) && type.elementType.kind === ts.SyntaxKind.StringKeyword) return 'texts';
    return fail(type, 'an argument the native side cannot take');
  };
  let table;
  const visit = (node) => {
    if (ts.isVariableDeclaration(node) && node.name.getText(file) === 'COMMANDS') {
      table = {};
      for (const entry of node.initializer.properties) {
        const made = entry.initializer;
        const args = ts.isCallExpression(made) && ts.isCallExpression(made.expression) ? made.expression.typeArguments?.[0] : undefined;
        if (!args) fail(entry, 'not command<Args>()(check)');
        const argKinds = {};
        if (ts.isTypeLiteralNode(args)) for (const member of args.members) argKinds[member.name.getText(file)] = kindOf(member.type);
        else if (args.getText(file) !== 'NoArgs') fail(args, 'arguments neither listed nor NoArgs');
        table[entry.name.getText(file)] = argKinds;
      }
    }
    ts.forEachChild(node, visit);
  };
  visit(file);
  if (!table) throw new Error('commands.ts: no COMMANDS table');
  return table;
}

const sorted = (table) => Object.fromEntries(Object.entries(table).sort(([a], [b]) => a.localeCompare(b)));

test('the page calls each native command by its name with its arguments', () => {
  const native = JSON.parse(execFileSync(process.env.COMMAND_TABLE_PRINTER, { encoding: 'utf8' }));
  const page = pageCommands(readFileSync(source, 'utf8'));
  assert.equal(Object.keys(native).length, 7);
  assert.deepEqual(sorted(page), sorted(native));
});

test('the reading of the page table sees a renamed command, a renamed or retyped argument', () => {
  const text = readFileSync(source, 'utf8');
  const original = pageCommands(text);
  const variants = [
    ['get_logo: command<{ logo: string }>', 'get_logos: command<{ logo: string }>'],
    ['{ images: string[] }', '{ image: string[] }'],
    ['{ images: string[] }', '{ images: string }'],
    ['test_ticket: command<{ data: string[] }>', 'test_ticket: command<NoArgs>'],
  ];
  for (const [from, to] of variants) {
    assert.ok(text.includes(from), from);
    assert.notDeepEqual(pageCommands(text.replace(from, to)), original, to);
  }
});
