#!/usr/bin/env bash
# Installs the Debian packages that the named groups need, as listed in
# tools/packages.txt. Usage: tools/setup.sh [--dry-run] [GROUP...]
# (no group: every group).
#
# Nothing missing: silent, status 0. Something missing and run as root:
# says what it installs, runs apt-get update and apt-get install -y. Run by
# anyone else: names the missing packages and the apt-get line that installs
# them, and ends with status 1.
#
# --dry-run (or SETUP_DRY_RUN=1): as root, says what it would run and runs
# nothing; otherwise as above.
set -euo pipefail

list="$(cd "$(dirname "$0")" && pwd)/packages.txt"
dry_run=${SETUP_DRY_RUN:-0}
groups=()
for arg in "$@"; do
  case "$arg" in
    --dry-run) dry_run=1 ;;
    -*) echo "setup: unknown option $arg (usage: tools/setup.sh [--dry-run] [GROUP...])" >&2; exit 2 ;;
    *) groups+=("$arg") ;;
  esac
done

# The groups the list knows, and the packages of the groups asked for.
known=$(awk '!/^[[:space:]]*(#|$)/ { for (i = 2; i <= NF; i++) print $i }' "$list" | sort -u)
for group in "${groups[@]}"; do
  grep -qxF -- "$group" <<<"$known" ||
    { echo "setup: unknown group $group (known: $(echo $known))" >&2; exit 2; }
done
wanted=$(awk -v groups="${groups[*]}" '
  BEGIN { n = split(groups, g, " "); for (i = 1; i <= n; i++) asked[g[i]] = 1 }
  /^[[:space:]]*(#|$)/ { next }
  { for (i = 2; i <= NF; i++) if (n == 0 || ($i in asked)) { print $1; break } }' "$list")
[ -n "$wanted" ] || exit 0
read -r -a packages <<<"$(echo $wanted)"

# dpkg-query prints a line for each package that it knows; one that is
# known but not installed (removed, config files left) counts as missing.
missing_packages() {
  local installed
  installed=$(dpkg-query -W -f='${Package}\t${db:Status-Status}\n' -- "${packages[@]}" 2>/dev/null |
    awk -F'\t' '$2 == "installed" { print $1 }' || true)
  local package
  for package in "${packages[@]}"; do
    grep -qxF -- "$package" <<<"$installed" || echo "$package"
  done
}

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "setup: dpkg-query not found, so the packages cannot be checked; this needs (Debian names): ${packages[*]}" >&2
  exit 0
fi
missing=$(missing_packages)
[ -n "$missing" ] || exit 0
read -r -a missing <<<"$(echo $missing)"
what="${groups[*]:-every group}"

if [ "$(id -u)" -ne 0 ]; then
  {
    echo "setup: missing Debian packages (for $what): ${missing[*]}"
    echo "setup: install them as root and run the command again:"
    echo "  sudo apt-get install ${missing[*]}"
  } >&2
  exit 1
fi

echo "setup: installing the missing Debian packages (for $what): ${missing[*]}"
if [ "$dry_run" = 1 ]; then
  echo "setup: dry run, would run: apt-get update"
  echo "setup: dry run, would run: apt-get install -y ${missing[*]}"
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"

still=$(missing_packages)
if [ -n "$still" ]; then
  echo "setup: apt-get did not install: $(echo $still)" >&2
  exit 1
fi
