#!/usr/bin/env bash
# Prints how many jobs a build or a test run starts at once: the cores this process may run
# on (its CPU affinity, which nproc reads), fewer where the CPU quota of its control group,
# or of one above it, allows fewer. The machine's load average is not asked: in a container
# it is the host's, and on a shared machine it would hold the build to one job on cores that
# are free. ZARVIK_CGROUP_ROOT names another folder to read the control groups from (tests).
set -euo pipefail
cores=$(nproc)
root="${ZARVIK_CGROUP_ROOT:-/sys/fs/cgroup}"

# The quota in whole cores (rounded up) of one control group folder, nothing where it has none.
quota_cores() {
  local dir=$1 quota period
  if [ -r "$dir/cpu.max" ]; then                       # cgroup v2: "max 100000" or "200000 100000"
    read -r quota period <"$dir/cpu.max" || return 0
  elif [ -r "$dir/cpu.cfs_quota_us" ] && [ -r "$dir/cpu.cfs_period_us" ]; then  # cgroup v1
    quota=$(<"$dir/cpu.cfs_quota_us")
    period=$(<"$dir/cpu.cfs_period_us")
  else
    return 0
  fi
  case "$quota" in max | -* | '') return 0 ;; esac
  [[ "$quota" =~ ^[0-9]+$ && "$period" =~ ^[0-9]+$ && "$period" -gt 0 ]] || return 0
  echo $(( (quota + period - 1) / period ))
}

# This process's own group and every group above it, in the v2 tree and in v1's "cpu" tree.
folders=()
if [ -r /proc/self/cgroup ]; then
  while IFS=: read -r _ controllers path; do
    case "$controllers" in
      '') base="$root" ;;
      *cpu,* | *,cpu | cpu | *,cpu,*) base="$root/cpu" ; [ -d "$base" ] || base="$root/cpu,cpuacct" ;;
      *) continue ;;
    esac
    while :; do
      folders+=("$base$path")
      [ "$path" = / ] || [ -z "$path" ] && break
      path=$(dirname "$path")
    done
  done </proc/self/cgroup
fi
for dir in "${folders[@]}"; do
  q=$(quota_cores "$dir")
  if [ -n "$q" ] && [ "$q" -ge 1 ] && [ "$q" -lt "$cores" ]; then cores=$q; fi
done
echo "$cores"
