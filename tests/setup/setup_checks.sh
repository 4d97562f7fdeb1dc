#!/usr/bin/env bash
# Checks of tools/setup.sh and of the make targets that call it, with stub
# dpkg-query, apt-get and id on PATH, so that nothing is installed.
# Usage: setup_checks.sh CHECK SOURCE_DIR
set -euo pipefail

check=$1
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/setup_checks.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The stubs: dpkg-query knows the packages in $work/installed, apt-get logs
# its calls and an install adds to $work/installed, id -u prints $STUB_UID.
# cmake logs that it was called, so that a build that starts shows.
stubs=$work/stubs
mkdir "$stubs"
cat > "$stubs/dpkg-query" <<'EOF'
#!/usr/bin/env bash
status=0
for arg in "$@"; do
  case "$arg" in -*) continue ;; esac
  if grep -qxF -- "$arg" "$STUB_DIR/installed"; then
    printf '%s\tinstalled\n' "$arg"
  else
    echo "dpkg-query: no packages found matching $arg" >&2
    status=1
  fi
done
exit $status
EOF
cat > "$stubs/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >> "$STUB_DIR/calls"
if [ "$1" = install ]; then
  for arg in "$@"; do
    case "$arg" in install | -*) ;; *) echo "$arg" >> "$STUB_DIR/installed" ;; esac
  done
fi
EOF
cat > "$stubs/id" <<'EOF'
#!/usr/bin/env bash
[ "$1" = -u ] && echo "$STUB_UID"
EOF
cat > "$stubs/cmake" <<'EOF'
#!/usr/bin/env bash
echo "cmake $*" >> "$STUB_DIR/calls"
EOF
cat > "$stubs/ctest" <<'EOF'
#!/usr/bin/env bash
echo "ctest $*" >> "$STUB_DIR/calls"
EOF
chmod +x "$stubs"/*
export STUB_DIR=$work PATH="$stubs:$PATH"

# Every listed package, taken from the list itself, is installed but those
# named here.
all_but() {
  awk '!/^[[:space:]]*(#|$)/ { print $1 }' "$source_dir/tools/packages.txt" |
    grep -vxF "$(printf '%s\n' "$@")" > "$work/installed" || true
  : > "$work/calls"
}

run_setup() {  # UID ARGS...; leaves status, out, err
  local uid=$1
  shift
  status=0
  STUB_UID=$uid bash "$source_dir/tools/setup.sh" "$@" > "$work/out" 2> "$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

calls() { cat "$work/calls"; }

# The list names every package once, each with known groups.
check_list() {
  local list=$source_dir/tools/packages.txt
  local doubles
  doubles=$(awk '!/^[[:space:]]*(#|$)/ { print $1 }' "$list" | sort | uniq -d)
  [ -z "$doubles" ] || fail "listed twice: $doubles"
  awk '!/^[[:space:]]*(#|$)/ {
         if (NF < 2) { print "no group: " $1; bad = 1 }
         for (i = 2; i <= NF; i++)
           if ($i !~ /^(build|test|fuzz|bench|package|docs)$/) { print "unknown group " $i " of " $1; bad = 1 }
       }
       END { exit bad }' "$list" || fail "the list has faults"
  for package in mandoc libgtest-dev clang dpkg-dev; do
    grep -q "^$package[[:space:]]" "$list" || fail "$package is not listed"
  done
}

check_nothing_missing() {
  all_but
  for uid in 0 1000; do
    run_setup "$uid" build test fuzz bench package docs
    [ "$status" -eq 0 ] && [ -z "$out" ] && [ -z "$err" ] ||
      fail "uid $uid, nothing missing: status $status, said: $out $err"
  done
  [ -z "$(calls)" ] || fail "apt-get was called: $(calls)"
  # A package that only another group needs is not asked for.
  all_but clang libbenchmark-dev
  run_setup 1000 build test
  [ "$status" -eq 0 ] && [ -z "$out$err" ] || fail "build test asked for another group's package: $out $err"
}

check_not_root() {
  all_but mandoc libgtest-dev clang
  run_setup 1000 build test
  [ "$status" -eq 1 ] || fail "status $status, not 1"
  [[ "$err" == *"missing Debian packages"*"libgtest-dev mandoc"* ]] || fail "no list of the missing packages: $err"
  grep -qx '  sudo apt-get install libgtest-dev mandoc' <<<"$err" || fail "no exact sudo line: $err"
  [[ "$err" != *clang* ]] || fail "named a package of another group: $err"
  [ -z "$(calls)" ] || fail "called: $(calls)"
  # The dry run changes nothing for a user who is not root.
  SETUP_DRY_RUN=1 run_setup 1000 build test
  [ "$status" -eq 1 ] && [[ "$err" == *"sudo apt-get install libgtest-dev mandoc"* ]] ||
    fail "dry run, not root: status $status: $err"
}

check_root() {
  all_but mandoc clang
  run_setup 0 --dry-run test fuzz
  [ "$status" -eq 0 ] || fail "dry run: status $status: $err"
  [[ "$out" == *"installing the missing Debian packages"*"mandoc clang"* ]] || fail "dry run said: $out"
  [[ "$out" == *"would run: apt-get update"*"would run: apt-get install -y mandoc clang"* ]] ||
    fail "dry run said: $out"
  [ -z "$(calls)" ] || fail "dry run called: $(calls)"

  run_setup 0 test fuzz
  [ "$status" -eq 0 ] || fail "root: status $status: $err"
  [[ "$out" == *"installing the missing Debian packages"*"mandoc clang"* ]] || fail "root said: $out"
  [ "$(calls)" = "apt-get update -qq"$'\n'"apt-get install -y -qq mandoc clang" ] ||
    fail "root called: $(calls)"
  # Once they are there, nothing more.
  : > "$work/calls"
  run_setup 0 test fuzz
  [ "$status" -eq 0 ] && [ -z "$out$err" ] && [ -z "$(calls)" ] || fail "second run: $out $err $(calls)"

  # An install that leaves a package out is a failure.
  all_but mandoc
  printf '#!/usr/bin/env bash\necho "apt-get $*" >> "$STUB_DIR/calls"\n' > "$stubs/apt-get"
  run_setup 0 test
  [ "$status" -eq 1 ] && [[ "$err" == *"did not install: mandoc"* ]] || fail "a failed install: $status $err"
}

# The make targets check their own groups before building: with mandoc
# missing, make demo builds and make test stops before cmake.
check_make() {
  local tree=$work/tree
  mkdir "$tree"
  cp -r "$source_dir/Makefile" "$source_dir/tools" "$source_dir/bench" "$tree/"
  make_run() {  # TARGET
    status=0
    # A make that runs this suite (make test PRESET=asan) passes its
    # variables down through the environment; the tree's own defaults count.
    STUB_UID=1000 env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u PRESET \
      make -s -C "$tree" "$1" > "$work/out" 2>&1 || status=$?
    out=$(cat "$work/out")
  }
  all_but mandoc
  make_run build
  [ "$status" -eq 0 ] && [[ "$(calls)" == "cmake --preset default"* ]] || fail "make build: $out $(calls)"
  for target in test asan-test package; do
    all_but mandoc libgtest-dev lintian
    make_run "$target"
    [ "$status" -ne 0 ] || fail "make $target went on"
    [[ "$out" == *"sudo apt-get install libgtest-dev"* ]] || fail "make $target said: $out"
    [ -z "$(calls)" ] || fail "make $target built: $(calls)"
  done
  for case in "fuzz clang" "bench libbenchmark-dev"; do
    set -- $case
    all_but "$2"
    make_run "$1"
    [ "$status" -ne 0 ] && [[ "$out" == *"sudo apt-get install $2"* ]] && [ -z "$(calls)" ] ||
      fail "make $1 without $2: status $status: $out $(calls)"
  done
  # make package does not ask for what only the tests need.
  all_but mandoc
  make_run package
  [[ "$out" != *mandoc* ]] && [[ "$(calls)" == "cmake --preset default"* ]] || fail "make package asked: $out"
}

case "$check" in
  list) check_list ;;
  nothing_missing) check_nothing_missing ;;
  not_root) check_not_root ;;
  root) check_root ;;
  make) check_make ;;
  *) fail "unknown check $check" ;;
esac
echo "ok: $check"
