#!/usr/bin/env python3
"""The evaluation written plainly in Python: what a user would write instead.
Reads every active applicant, scores the 37 criteria, and stores each
applicant with the total in a new SQLite file with the standard sqlite3
module and the evaluation's durability: WAL, synchronous=NORMAL, one
transaction per insert, the WAL synced every 20.

    peer_evaluate.py --odbc CONNECTION OUTPUT   # through ODBC (pyodbc), as the program
    peer_evaluate.py APPLICANT_DB OUTPUT        # the demo database read directly

Through ODBC it reads what the program reads, through the same driver
(pyodbc takes each row's columns one call each, as text). Read directly it
skips ODBC altogether: the rows come straight from SQLite's own module.
"""

import os
import sqlite3
import sys

EDUCATION = {"01": 30, "02": 20, "03": 15, "04": 10, "05": 5}
MARRIED = {"02": 5}
NO_JOB = {"HAYIR": 10}
OCCUPATION = {"04": 2, "16": 2, "17": 2, "05": 5, "08": 5, "20": 10, "09": 15, "11": 15, "12": 15, "15": 15,
              "26": 15, "10": 30, "18": 30, "21": 30, "23": 30, "24": 30, "22": 35, "25": 40, "27": 45,
              "19": 50, "28": 50}
FATHER = dict(OCCUPATION, **{"29": 30, "30": 50})
MOTHER = dict(OCCUPATION, **{"30": 30, "29": 50, "31": 50})
RENT = {"01": 0, "1": 0, "02": 2, "2": 2, "03": 4, "3": 4}
RENT.update({c: 6 for c in ["04", "05", "06", "07", "08", "09"] + [str(i) for i in range(4, 17)]})

CRITERIA = [
    ("OZDUR", {"E": 100}),
    ("DENE", {"E": 50}),
    ("AYERLESIM", {"1": 0, "2": 0, "3": 20}),
    ("KALYER", {"1": 5, "2": 5, "3": 5, "4": 5, "5": 5, "6": 0, "7": 5}),
    ("BABADUR", {"1": 0, "2": 50, "3": 30, "4": 20, "5": 50}),
    ("ANNEDUR", {"1": 0, "2": 40, "3": 30}),
    ("ANNEBABA", {"01": 0, "02": 30}),
    ("AENGEL", {"E": 10}),
    ("BABAEGT", EDUCATION),
    ("BABAMESLEK", FATHER),
    ("ANNEEGT", EDUCATION),
    ("ANNEMESLEK", MOTHER),
    ("EV", {"E": 10}),
    ("GM", {"3": 20}),
    ("EVDEG", {"01": 10, "02": 9, "03": 8, "04": 7, "05": 6, "06": 5, "07": 1}),
    ("SOSGUV", {"01": 10, "02": 10, "03": 20, "04": 35, "05": 15, "06": 50}),
    ("KARDES", {"02": 3, "03": 4, "04": 6, "05": 8, "06": 10, "07": 10, "08": 15, "09": 20, "10": 20, "11": 20,
                "12": 20}),
    ("KIRA", RENT),
    ("K1MED", MARRIED), ("K2MED", MARRIED), ("K3MED", MARRIED), ("K4MED", MARRIED),
    ("K1IS", NO_JOB), ("K2IS", NO_JOB), ("K3IS", NO_JOB), ("K4IS", NO_JOB),
    ("GELIR", {"01": 100, "02": 80, "03": 60, "04": 50, "05": 40, "06": 35, "07": 30, "08": 20, "09": 10}),
    ("GEL3", {"1": 10}), ("GEL4", {"1": 10}),
    ("PARA1", {"1": 5}), ("PARA2", {"1": 5}), ("PARA3", {"1": 8}), ("PARA4", {"1": 10}),
    ("PARA8", {"1": 15}), ("PARA9", {"1": 20}), ("PARA10", {"1": 2}),
    ("AYLIK", {"01": 35, "02": 30, "03": 25, "04": 20, "05": 15, "06": 10, "07": 5}),
]
assert len(CRITERIA) == 37


def main():
    args = sys.argv[1:]
    odbc = len(args) == 3 and args[0] == "--odbc"
    if odbc:
        args = args[1:]
    if len(args) != 2:
        sys.exit("usage: peer_evaluate.py [--odbc CONNECTION | APPLICANT_DB] OUTPUT")
    source, path = args
    if odbc:
        import pyodbc
        src = pyodbc.connect(source, autocommit=True)
    else:
        src = sqlite3.connect(f"file:{source}?mode=ro", uri=True)
    rows = src.cursor().execute("SELECT * FROM BURS WHERE HDUR = 1")
    cols = [d[0].upper() for d in rows.description]
    at = {c: i for i, c in enumerate(cols)}
    scoring = [(at[name], points) for name, points in CRITERIA]

    out = sqlite3.connect(path, isolation_level=None)
    out.execute("PRAGMA journal_mode=WAL")
    out.execute("PRAGMA synchronous=NORMAL")
    out.execute("CREATE TABLE results(seq INTEGER PRIMARY KEY, %s, TOPLAM INTEGER)" % ", ".join(cols))
    out.execute("CREATE UNIQUE INDEX by_number ON results(OGRNO)")
    out.execute("CREATE INDEX by_total ON results(TOPLAM DESC, seq)")
    out.execute("CREATE UNIQUE INDEX by_unit ON results(BIRADI, BOLADI, TOPLAM DESC, OGRNO)")
    insert = "INSERT INTO results(%s, TOPLAM) VALUES (%s)" % (", ".join(cols), ", ".join("?" * (len(cols) + 1)))

    count = 0
    wal = None
    for row in rows:
        total = 0
        for i, points in scoring:
            total += points.get((row[i] or "").rstrip(" "), 0)
        out.execute(insert, tuple(row) + (total,))
        count += 1
        if count % 20 == 0:
            if wal is None:
                wal = os.open(path + "-wal", os.O_RDONLY)
            os.fdatasync(wal)
    if wal is not None:
        os.close(wal)
    out.close()
    print(count)


if __name__ == "__main__":
    main()
