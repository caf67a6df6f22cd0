#!/usr/bin/env python3
"""The functions Asyncify must instrument in the page's program: those that
can be on the stack when the program waits in one of the given imports.

Reads the text (wasm-dis) of the program linked with names and nothing
instrumented, and prints one function a line for -sASYNCIFY_ONLY=@FILE.
Asyncify's own analysis takes every indirect call, and every call through
Emscripten's exception trampolines (invoke_*), as able to reach a wait, so
it instruments nearly everything; here a trampoline's call of a constant
table slot is that slot's function, and any other indirect call reaches only
the table's functions of its type (a call of another type traps).

usage: asyncify_list.py PROGRAM.wat IMPORT[,IMPORT...] > LIST
"""
import re
import sys

NAME = r'(\$[^\s()]+)'
VALUE_TYPES = {'v': '', 'i': 'i32', 'j': 'i64', 'f': 'f32', 'd': 'f64'}


def signature(text):
    """'i32,i32->i32' of a function's or a type's params and results."""
    params = []
    for m in re.finditer(r'\(param(?: \$[^\s()]+)?((?: (?:i32|i64|f32|f64))+)\)', text):
        params += m.group(1).split()
    results = re.findall(r'\(result ((?:i32|i64|f32|f64| )+)\)', text)
    return ','.join(params) + '->' + (results[0].strip() if results else '')


def trampoline_signature(name):
    """The type of the table function invoke_vii calls: (i32, i32) -> none."""
    code = name[len('$invoke_'):]
    return ','.join(VALUE_TYPES[c] for c in code[1:]) + '->' + VALUE_TYPES[code[0]]


def read_module(lines):
    types, signatures, bodies, table = {}, {}, {}, []
    current = None
    for line in lines:
        if line.startswith(' (type '):
            m = re.match(r' \(type ' + NAME + r' \(func(.*)\)\)$', line)
            types[m.group(1)] = signature(m.group(2))
        elif line.startswith(' (import '):
            m = re.match(r' \(import "[^"]+" "[^"]+" \(func ' + NAME + '(.*)$', line)
            if m:
                signatures[m.group(1)] = signature(m.group(2))
        elif line.startswith(' (elem '):
            m = re.match(r' \(elem \(i32.const (\d+)\)(.*)\)$', line)
            table = [None] * int(m.group(1)) + m.group(2).split()
        elif line.startswith(' (func '):
            m = re.match(r' \(func ' + NAME + '(.*)$', line)
            current = m.group(1)
            signatures[current] = signature(m.group(2))
            bodies[current] = []
            continue
        if line.startswith(' (') or line == ')':
            current = None
        elif current is not None:
            bodies[current].append(line.strip())
    return types, signatures, bodies, table


def callees(body, types, table, by_signature):
    found = set()
    for i, line in enumerate(body):
        m = re.match(r'\((?:return_)?call ' + NAME + r'\)?$', line)
        if m:
            target = m.group(1)
            if not target.startswith('$invoke_'):
                found.add(target)
                continue
            slot = re.match(r'\(i32.const (\d+)\)$', body[i + 1]) if i + 1 < len(body) else None
            if slot:
                found.add(table[int(slot.group(1))])
            else:
                found.update(by_signature.get(trampoline_signature(target), ()))
            continue
        m = re.match(r'\((?:return_)?call_indirect (?:\$\S+ )?\(type ' + NAME + r'\)', line)
        if m:
            found.update(by_signature.get(types[m.group(1)], ()))
        elif re.search(r'\b(call_indirect|call_ref|return_call_indirect)\b', line):
            sys.exit('asyncify_list.py: an indirect call it cannot read: ' + line)
    return found


def main():
    lines = open(sys.argv[1]).read().split('\n')
    waits = {'$' + name for name in sys.argv[2].split(',')}
    types, signatures, bodies, table = read_module(lines)
    missing = waits - signatures.keys()
    if missing:
        sys.exit('asyncify_list.py: no import ' + ', '.join(sorted(missing)))
    by_signature = {}
    for name in table:
        if name:
            by_signature.setdefault(signatures[name], []).append(name)
    callers = {}
    for name, body in bodies.items():
        for target in callees(body, types, table, by_signature):
            callers.setdefault(target, set()).add(name)
    # Back from the waits to everything that can call them.
    instrumented, work = set(), list(waits)
    while work:
        for caller in callers.get(work.pop(), ()):
            if caller not in instrumented:
                instrumented.add(caller)
                work.append(caller)
    for name in bodies:
        if name in instrumented:
            # The names as Emscripten's lists take them: unescaped, with
            # ',' and '.' (which its list syntax would change) matched by '*'.
            text = re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name[1:])
            print(text.replace(',', '*').replace('.', '*'))


main()
