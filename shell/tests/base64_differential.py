#!/usr/bin/env python3
"""Our strict Base64 decoder against an independent one: Python's
base64.b64decode(validate=True), accepted only when re-encoding gives the text back
(canonical padding and zero unused bits). 100,000 generated and mutated texts; both must
accept or both refuse, with the same bytes. Usage: base64_differential.py ORACLE_BINARY"""
import base64
import binascii
import random
import subprocess
import sys

CASES = 100_000
ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
# Characters a lenient decoder might let through: padding, white space, the URL-safe
# alphabet, NUL, non-ASCII.
STRAYS = ["=", " ", "\n", "\t", "\r", "-", "_", "\0", ".", "é", "\u3000", "%"]


def reference(text):
    try:
        data = base64.b64decode(text, validate=True)
    except (binascii.Error, ValueError):
        return None
    return data if base64.b64encode(data).decode("ascii") == text else None


def mutate(rng, text):
    chars = list(text)
    for _ in range(rng.randint(1, 3)):
        op = rng.randrange(6)
        at = rng.randint(0, len(chars))
        if op == 0 and chars:  # replace a character
            chars[min(at, len(chars) - 1)] = rng.choice(ALPHABET + "".join(STRAYS))
        elif op == 1:  # insert one
            chars.insert(at, rng.choice(ALPHABET + "".join(STRAYS)))
        elif op == 2 and chars:  # drop one
            del chars[min(at, len(chars) - 1)]
        elif op == 3:  # cut the end, padding included
            chars = chars[: rng.randint(0, len(chars))]
        elif op == 4 and chars:  # flip the last data character's low bits
            data_end = len("".join(chars).rstrip("="))
            if data_end:
                i = data_end - 1
                chars[i] = ALPHABET[(ALPHABET.find(chars[i]) ^ rng.randint(1, 3)) % 64]
        else:  # pad or unpad
            chars = list("".join(chars).rstrip("=") + "=" * rng.randint(0, 3))
    return "".join(chars)


def cases(rng):
    for i in range(CASES):
        kind = i % 4
        if kind == 0:  # a canonical encoding of random bytes
            yield base64.b64encode(rng.randbytes(rng.randint(0, 40))).decode("ascii")
        elif kind == 1 or kind == 2:  # a mutated one
            yield mutate(rng, base64.b64encode(rng.randbytes(rng.randint(0, 40))).decode("ascii"))
        else:  # random characters
            pool = ALPHABET + "=" * 4 + "".join(STRAYS)
            yield "".join(rng.choice(pool) for _ in range(rng.randint(0, 24)))


def main():
    rng = random.Random(20261215)
    texts = list(cases(rng))
    feed = "".join(text.encode("utf-8").hex() + "\n" for text in texts)
    run = subprocess.run([sys.argv[1]], input=feed, capture_output=True, text=True, check=True)
    answers = run.stdout.splitlines()
    assert len(answers) == len(texts), f"{len(answers)} answers for {len(texts)} texts"
    accepted = 0
    mismatches = []
    for text, answer in zip(texts, answers):
        expected = reference(text)
        ours = None if answer == "err" else bytes.fromhex(answer[3:])
        if expected is not None:
            accepted += 1
        if ours != expected:
            mismatches.append((text, expected, ours))
    print(f"base64 differential: {len(texts)} texts, {accepted} accepted by both sides, "
          f"{len(mismatches)} disagreements")
    for text, expected, ours in mismatches[:20]:
        print(f"  {text!r}: reference {expected!r}, ours {ours!r}")
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
