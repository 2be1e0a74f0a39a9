#!/usr/bin/env bash
# One part of a general run per task of a Slurm job array. Give the run's own
# options after the script; every task runs the same options on its block of
# the trials and writes its part where VELMIRA_PART_DIR says (default: the
# folder sbatch was called from):
#   jobs=$(sbatch --parsable --array=1-8 velmira-part.sbatch \
#            --network net.graphml --start a --end b --seed 7 --trials 1000000 --times 1000)
#   sbatch --dependency=afterok:"$jobs" velmira-merge.sbatch --network net.graphml --times 1000 --json
# The array must be numbered 1 to N without gaps: part K of N is task K.
# VELMIRA_CLI names the program (default: velmira-cli on the PATH).
#SBATCH --job-name=velmira-part
#SBATCH --cpus-per-task=8
#SBATCH --output=velmira-part-%a.log
set -euo pipefail

part=${SLURM_ARRAY_TASK_ID:?not a task of a job array: submit with sbatch --array=1-N}
parts=${SLURM_ARRAY_TASK_COUNT:?not a task of a job array: submit with sbatch --array=1-N}
if [ "${SLURM_ARRAY_TASK_MIN:-1}" != 1 ] || [ "${SLURM_ARRAY_TASK_MAX:-$parts}" != "$parts" ]; then
  echo "velmira-part: the array runs ${SLURM_ARRAY_TASK_MIN:-?} to ${SLURM_ARRAY_TASK_MAX:-?} in $parts tasks;" \
    "the parts must be numbered 1 to N without gaps (sbatch --array=1-N)" >&2
  exit 2
fi
threads=()
[ -n "${SLURM_CPUS_PER_TASK:-}" ] && threads=(--threads "$SLURM_CPUS_PER_TASK")
out=${VELMIRA_PART_DIR:-${SLURM_SUBMIT_DIR:-.}}/velmira-part-$part.json
exec "${VELMIRA_CLI:-velmira-cli}" "$@" "${threads[@]}" --quiet --part "$part/$parts" --part-out "$out"
