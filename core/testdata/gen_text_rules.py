"""Expected longest common subsequences and edit distances of random text pairs.

Plain dynamic programming over the full matrix gives the length of the longest common
subsequence and the Levenshtein distance of each pair, both ignoring case. A separate
divide-and-conquer search (halve the first text, split the second where the forward
and backward lengths sum highest, the first such split winning) gives the one
subsequence the product must return among those of that length; the generator checks
its length against the matrix before writing it.

One line per pair: first text, second text, subsequence length, subsequence, distance,
separated by tabs. Texts are drawn from a small alphabet in both letter cases, so that
pairs share many characters, with lengths from 0 to 60 and a few long pairs.
"""
import os
import random
import sys


def fold(text):
    return text.lower()


def lcs_length(a, b):
    a, b = fold(a), fold(b)
    rows = [[0] * (len(b) + 1) for _ in range(len(a) + 1)]
    for i in range(1, len(a) + 1):
        for k in range(1, len(b) + 1):
            if a[i - 1] == b[k - 1]:
                rows[i][k] = rows[i - 1][k - 1] + 1
            else:
                rows[i][k] = max(rows[i - 1][k], rows[i][k - 1])
    return rows[len(a)][len(b)]


def levenshtein(a, b):
    a, b = fold(a), fold(b)
    previous = list(range(len(b) + 1))
    for i in range(1, len(a) + 1):
        current = [i] + [0] * len(b)
        for k in range(1, len(b) + 1):
            cost = 0 if a[i - 1] == b[k - 1] else 1
            current[k] = min(previous[k] + 1, current[k - 1] + 1, previous[k - 1] + cost)
        previous = current
    return previous[len(b)]


def lengths_against_prefixes(a, b):
    """Subsequence lengths of all of a against every prefix of b."""
    row = [0] * (len(b) + 1)
    for c in a:
        new = [0] * (len(b) + 1)
        for k in range(1, len(b) + 1):
            new[k] = row[k - 1] + 1 if c == b[k - 1] else max(row[k], new[k - 1])
        row = new
    return row


def hirschberg(a, b, original):
    """The subsequence of folded a and b, taking characters from original (a unfolded)."""
    out = []

    def solve(lo, hi, start, end):
        if hi <= lo or end <= start:
            return
        if hi - lo == 1:
            if a[lo] in b[start:end]:
                out.append(original[lo])
            return
        mid = lo + (hi - lo) // 2
        forward = lengths_against_prefixes(a[lo:mid], b[start:end])
        backward = lengths_against_prefixes(a[mid:hi][::-1], b[start:end][::-1])
        n = end - start
        best, split = -1, 0
        for k in range(n + 1):
            total = forward[k] + backward[n - k]
            if total > best:
                best, split = total, k
        solve(lo, mid, start, start + split)
        solve(mid, hi, start + split, end)

    solve(0, len(a), 0, len(b))
    return "".join(out)


def random_text(rng, alphabet, length):
    return "".join(rng.choice(alphabet) for _ in range(length))


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    rng = random.Random(20240615)
    alphabets = ["abcAB", "abcdefgABCDEFG ", "the quickbrownfoxTHEQUICK-.'"]
    pairs = [("", ""), ("", "abc"), ("abc", ""), ("abc", "xyz"), ("Beatles", "BEATLE")]
    for _ in range(600):
        alphabet = rng.choice(alphabets)
        a = random_text(rng, alphabet, rng.randint(0, 60))
        # Half the pairs are edits of the first text, so that small distances occur.
        if rng.random() < 0.5 and a:
            b = list(a)
            for _ in range(rng.randint(0, 6)):
                where = rng.randrange(len(b) + 1)
                action = rng.randrange(3)
                if action == 0:
                    b.insert(where, rng.choice(alphabet))
                elif b and where < len(b):
                    if action == 1:
                        del b[where]
                    else:
                        b[where] = rng.choice(alphabet).swapcase()
            b = "".join(b)
        else:
            b = random_text(rng, alphabet, rng.randint(0, 60))
        pairs.append((a, b))
    for _ in range(6):
        alphabet = rng.choice(alphabets)
        pairs.append((random_text(rng, alphabet, rng.randint(300, 700)),
                      random_text(rng, alphabet, rng.randint(300, 700))))
    lines = []
    for a, b in pairs:
        length = lcs_length(a, b)
        subsequence = hirschberg(fold(a), fold(b), a)
        if len(subsequence) != length:
            raise SystemExit("reference searches disagree on %r / %r" % (a, b))
        lines.append("\t".join([a, b, str(length), subsequence, str(levenshtein(a, b))]))
    with open(os.path.join(out_dir, "text_rules.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
