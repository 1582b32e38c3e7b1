#!/usr/bin/env bash
# mirtal-karta as an MPI job of three processes on this machine, against one process:
#   karta_mpi_test.sh <mirtal-karta> <mpirun> <ridazoVI.ini> same-bytes|killed-rank|other-files
# same-bytes: the job writes and prints exactly what one process does;
# killed-rank: a process killed during the scan ends the job with mpirun's message naming
# its rank, and leaves no output file;
# other-files: a process that reads other settings than rank 0 stops the job, saying so;
# report: with a point and an СЗЗ, the job's report has the points' CSV bytes and the PDF's
# text of one process.
set -euo pipefail
karta=$1 mpirun=$2 store=$3 what=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$store" ridazoVI.ini
# A stack, a vent and an area over a coarse grid, two of them emitting dust, one carbon
# monoxide, with a group of the dusts (Windows-1251, CRLF, as the map writes its file).
printf '[Plan]\r\nScale=1\r\nStarX=262\r\nStarY=218\r\n[Map]\r\nStep=25\r\n'\
'Levels=0,5; 1\r\nDirection=\xE2\xF1\xE5\r\n[Background]\r\n1=0,05\r\n[Sources]\r\nCount=3\r\n'\
'[Source 1]\r\nName=\xD2\xF0\xF3\xE1\xE0\r\nX=262,5\r\nY=238,5\r\nM1=0,2\r\nM2=0,5\r\n'\
'[Source 2]\r\nKind=\xF2\xEE\xF7\xE5\xF7\xED\xFB\xE9 \xF5\xEE\xEB\xEE\xE4\xED\xFB\xE9\r\n'\
'X=150\r\nY=300\r\nH=8\r\nD=0,5\r\nW0=8\r\nM6=0,06\r\n'\
'[Source 3]\r\nKind=\xEF\xEB\xEE\xF9\xE0\xE4\xED\xEE\xE9\r\nX=400\r\nY=120\r\n'\
'Length=40\r\nWidth=25\r\nRotation=30\r\nM1=0,1\r\n'\
'[Groups]\r\nCount=1\r\n[Group 1]\r\nName=\xCF\xFB\xEB\xE8\r\nMembers=1; 6\r\n' > variant.ini
# The suite runs as root in CI.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
job=("$mpirun" -n 3 --oversubscribe)
mkdir one three

case $what in
report)
  # A point, and an СЗЗ round the stack: "Жилой дом", "жилая зона", "СЗЗ" in Windows-1251.
  printf '[Points]\r\nCount=1\r\n[Point 1]\r\nName=\xC6\xE8\xEB\xEE\xE9 \xE4\xEE\xEC\r\n'\
'Kind=\xE6\xE8\xEB\xE0\xFF \xE7\xEE\xED\xE0\r\nX=100\r\nY=120\r\n'\
'[Zones]\r\nCount=1\r\nSpacing=100\r\n[Zone 1]\r\nKind=\xD1\xC7\xC7\r\nCount=4\r\n'\
'X1=200\r\nY1=180\r\nX2=330\r\nY2=180\r\nX3=330\r\nY3=300\r\nX4=200\r\nY4=300\r\n' >> variant.ini
  "$karta" variant.ini --out one --report one-report > one.txt
  "${job[@]}" "$karta" variant.ini --out three --report three-report > three.txt
  cmp one.txt three.txt
  for f in one/*; do cmp "$f" "three/${f#one/}"; done
  cmp one-report/variant-tochki.csv three-report/variant-tochki.csv
  pdftotext one-report/variant.pdf one.pdf.txt
  pdftotext three-report/variant.pdf three.pdf.txt
  cmp one.pdf.txt three.pdf.txt
  grep -q "0,5" three.pdf.txt
  ;;
same-bytes)
  "$karta" variant.ini --out one > one.txt
  "${job[@]}" "$karta" variant.ini --out three > three.txt
  [ "$(ls one)" = "$(ls three)" ] || { echo "the job wrote: $(ls three)"; exit 1; }
  [ "$(ls one | wc -l)" -eq 4 ]
  for f in one/*; do cmp "$f" "three/${f#one/}"; done
  cmp one.txt three.txt
  ;;
killed-rank)
  status=0
  MIRTAL_KARTA_TEST_KILL_RANK=1 "${job[@]}" -x MIRTAL_KARTA_TEST_KILL_RANK \
    "$karta" variant.ini --out three > three.txt 2> said.txt || status=$?
  cat said.txt
  [ "$status" -ne 0 ] || { echo "the job ended with status 0"; exit 1; }
  grep -q "process rank 1 with PID .* exited on signal 9" said.txt
  [ -z "$(ls -A three)" ] || { echo "left behind: $(ls -A three)"; exit 1; }
  [ ! -s three.txt ]
  ;;
other-files)
  sed 's/^M1=0,2/M1=0,3/' variant.ini > other.ini
  status=0
  "${job[@]}" bash -c '[ "$OMPI_COMM_WORLD_RANK" = 1 ] && f=other.ini || f=variant.ini
                       exec "$0" "$f" --out three' "$karta" > three.txt 2> said.txt || status=$?
  cat said.txt
  [ "$status" -eq 1 ] || { echo "the job ended with status $status"; exit 1; }
  grep -q "^mirtal-karta: процессы MPI прочли разные файлы задания" said.txt
  [ -z "$(ls -A three)" ] && [ ! -s three.txt ]
  ;;
*)
  echo "unknown check $what"
  exit 2
  ;;
esac
