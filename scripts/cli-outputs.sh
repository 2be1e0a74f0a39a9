#!/usr/bin/env bash
# Writes what velmira-cli prints and writes for a table of seeded commands, one
# file per command, into the folder given, so that two builds can be compared
# byte for byte with diff -r (a change that only moves code must change none).
#   scripts/cli-outputs.sh OUT_DIR [VELMIRA_CLI]
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd -P)
cd "$(dirname "$0")/.."
cli=$(cd "$(dirname "${2:-build/cli/velmira-cli}")" && pwd -P)/$(basename "${2:-build/cli/velmira-cli}")
examples=$PWD/docs/examples
ex=examples  # a link in each command's folder, so that no output names a folder of this machine
commands=(
  "--seed 1"
  "--seed 1 --json"
  "--seed 2 --exact --json --paths"
  "--seed 3 --repair 0.001 --chooser proportional --bars 7 --trials 500"
  "--seed 4 --importance --cut-order 4 --json"
  "--seed 4 --importance 2500 --csv @/ten.csv --plot @/ten.svg"
  "--seed 5 --start 2 --end 7 --exact --csv @/exact.csv"
  "--seed 6 --start 3 --end 3"
  "--general --seed 1 --exact --importance --times 1000,5000 --json"
  "--network $ex/network.graphml --start plant --end depot --seed 7 --times 1000,10000"
  "--network $ex/network.gml --start plant --end depot --seed 7 --exact --importance 3000 --json"
  "--network $ex/network.edges --start plant --end switchyard --seed 8 --trials 3000 --csv @/general.csv"
  "--network $ex/network.json --start plant --end depot --seed 9 --trials 2000 --part 2/3 --part-out @/part.json"
  "--network $ex/network.net --start plant --end depot --seed 10 --trials 2000 --exact"
  "--network $ex/network.csv --start plant --end depot --seed 11 --trials 2000 --node-rate 1e-4 --link-rate-per-length 2e-8 --length-attribute km --json"
  "--network $ex/network.graphml --start plant --end nowhere"
)
i=0
for args in "${commands[@]}"; do
  i=$((i + 1))
  name=$(printf '%02d' "$i")
  mkdir -p "$out/$name"
  ln -sfn "$examples" "$out/$name/examples"
  # @/ stands for this command's own folder, where it runs, for the files it writes.
  # shellcheck disable=SC2086
  set +e
  (cd "$out/$name" && LC_ALL=C.UTF-8 "$cli" ${args//@\//} > stdout 2> stderr; echo $? > status)
  set -e
  echo "$args" > "$out/$name/command"
done
echo "cli-outputs.sh: ${#commands[@]} commands into $out"
