#!/usr/bin/env bash
# Merges the parts velmira-part.sbatch wrote into the result of the whole run,
# the same bit for bit, printed to the job's output file. Give the options of
# the report (--network, --times, --json, --csv ...) after the script; run it
# once every part has ended (sbatch --dependency=afterok:JOBS).
# VELMIRA_PART_DIR and VELMIRA_CLI as for velmira-part.sbatch.
#SBATCH --job-name=velmira-merge
#SBATCH --output=velmira-result-%j.txt
set -euo pipefail

dir=${VELMIRA_PART_DIR:-${SLURM_SUBMIT_DIR:-.}}
shopt -s nullglob
parts=("$dir"/velmira-part-*.json)
if [ ${#parts[@]} -eq 0 ]; then
  echo "velmira-merge: no velmira-part-*.json in $dir; run velmira-part.sbatch first" >&2
  exit 2
fi
exec "${VELMIRA_CLI:-velmira-cli}" --merge "${parts[@]}" "$@"
