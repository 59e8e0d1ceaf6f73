# Shared steps of tools/test and tools/bench (sourced, not run).
# Expects $root (the clone) to be set.

ov_cache=${OV_CACHE:-/var/cache/quavera}
export OV_CACHE=$ov_cache

ov_packages=(cmake ninja-build ccache g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
             wine64 xvfb xauth dpkg-dev curl ca-certificates python3 python3-crcmod
             python3-mutagen python3-pil g++ libtag1-dev openssl
             sox lame mpg123 twolame sndfile-programs osslsigncode fonts-wine)

# ccache caches compiles that read a precompiled header (cmake/OVSubsystem.cmake) only
# when told that the header's macro definitions and __DATE__ and __TIME__, which it
# cannot see inside the header, may be left out of its key; none of our headers uses the
# last two. Set here, for every machine, not in one machine's ccache configuration.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros
# ccache hashes every file a compile read to look it up, the precompiled header (tens of
# megabytes) included: half a second of processor time for each object, hit or miss. With
# the inode cache it hashes an unchanged file once.
export CCACHE_INODECACHE=true
# A miss ran the preprocessor once for ccache's key and then the compiler: 40 % more
# processor time than the compile alone, the precompiled header being read twice. In its
# depend mode ccache keys the compile on the files that the compiler's own dependency list
# (-MD, which every compile of ours writes) names, and runs only the compiler.
export CCACHE_DEPEND=true

# Installs the Debian packages the build needs and enables source entries for tools/deps.
ov_install_packages() {
  local missing=()
  local package
  for package in "${ov_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
  done
  local need_update=
  if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
    else
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >>/etc/apt/sources.list
    fi
    need_update=1
  fi
  if [ ${#missing[@]} -gt 0 ] || [ -n "$need_update" ]; then
    echo "tools: installing ${missing[*]:-source package lists}" >&2
    apt-get update -qq || return 1
    [ ${#missing[@]} -eq 0 ] ||
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
      return 1
  fi
}

# Configures and builds one target into a folder with the given optimisation flags (only
# the CMake targets named in OV_BUILD_TARGETS when it is set), its dependency builds
# first. A lock per folder keeps concurrent runs from the same clone out of each other's
# build folders.
ov_build() {  # target folder "compiler flags" [extra cmake options...]
  local target=$1 folder=$2 flags=$3
  shift 3
  "$root/tools/deps" "$target" || return 1
  local prefix
  prefix=$("$root/tools/deps" --print-prefix "$target")
  mkdir -p "$root/build"
  (
    flock 8
    cmake -S "$root" -B "$folder" -G Ninja -Wno-dev \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$target.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$flags" -DCMAKE_CXX_FLAGS_RELEASE="$flags" \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tools/wine-run" \
      -DCMAKE_UNITY_BUILD_BATCH_SIZE="${OV_UNITY_BATCH:-32}" \
      -DOV_DEPS_PREFIX="$prefix" "$@" >/dev/null || exit 1
    cmake --build "$folder" -j "$(nproc)" ${OV_BUILD_TARGETS:+--target $OV_BUILD_TARGETS} 8>&-
  ) 8>"$folder.lock"
}

# Builds the first target, the 64-bit build whole (the tests run there), into
# build/<target>, and starts the others beside it, each into its own folder and at the
# lowest priority: the 32-bit build makes what ships (the package) and what that links,
# which no test reads. So they take the processor time that the first build and then the
# tests leave idle, instead of standing between the build and the tests; ov_wait_targets
# waits for them and fails where one failed ("waiting for i686" in the steps' line says
# how long). At priority 10 the 32-bit build still took a fifth of the processors from
# the first build: after a change to a core header that build took 2:30 instead of 1:51
# on 8 cores; at 19 it takes 1:55. Their lines are marked with the target's name.
ov_background_builds=()
ov_build_targets() {  # "x86_64 i686"
  local targets=($1) index target
  for index in "${!targets[@]}"; do
    target=${targets[$index]}
    if [ "$index" -eq 0 ]; then continue; fi
    (
      set -o pipefail
      renice -n 19 -p $BASHPID >/dev/null
      ov_build_target "$target" 2>&1 | sed -u "s/^/[$target] /"
    ) &
    ov_background_builds+=("$target:$!")
  done
  if ! ov_build_target "${targets[0]}"; then
    # The others' errors are shown too before the command stops.
    ov_wait_targets
    return 1
  fi
}

# Waits for the builds ov_build_targets left running; fails, naming them, where one failed.
ov_wait_targets() {
  local build status=0
  for build in "${ov_background_builds[@]}"; do
    if ! wait "${build#*:}"; then
      echo "tools: the ${build%%:*} build failed" >&2
      status=1
    fi
  done
  ov_background_builds=()
  return $status
}

ov_build_target() {  # target
  case $1 in
    i686) OV_BUILD_TARGETS=${OV_BUILD_TARGETS:-ov_package} ov_build i686 "$root/build/i686" -O2 ;;
    *) ov_build "$1" "$root/build/$1" -O2 ;;
  esac
}

# Runs a step of the command and notes how long it took (ov_say_timings); its status. The
# step runs without errexit (bash drops it inside a tested command), so the steps check
# their own commands.
ov_timings=()
ov_timed() {  # label command [arguments...]
  local label=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  ov_timings+=("$label $(ov_minutes $((SECONDS - start)))")
  return $status
}

ov_minutes() {  # seconds -> m:ss
  printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
}

# One line on stderr: each step's time, the whole time, and the processor time of all the
# command started (user and system, summed over every core).
ov_say_timings() {
  # times runs in this shell (in a command substitution it would count the substitution's
  # children, none).
  local cpu file
  file=$(mktemp)
  times >"$file"
  cpu=$(sed -n 2p "$file" | awk '{ split($1, u, /[ms]/); split($2, s, /[ms]/);
    t = u[1] * 60 + u[2] + s[1] * 60 + s[2]; printf "%d:%02d", t / 60, t % 60 }')
  rm -f "$file"
  local steps
  steps=$(printf '%s, ' "${ov_timings[@]}")
  echo "tools: ${steps%, }; $(ov_minutes $SECONDS) in all, processor time $cpu" >&2
}

# Steps run when the command exits, the last one added first.
ov_exit_steps=()
ov_run_exit_steps() {
  local step
  for step in "${ov_exit_steps[@]}"; do eval "$step"; done
}
ov_at_exit() {  # "shell command"
  ov_exit_steps=("$1" "${ov_exit_steps[@]}")
  trap ov_run_exit_steps EXIT
}

# Wine prefix, one wineserver and a virtual display for the whole run; the last run of
# this machine to finish stops them (tools/wine-run keeps count of its programs).
ov_start_wine() {
  # The run's own registration goes with it: it is still alive while its exit steps run.
  ov_at_exit '"$root/tools/wine-run" --finish $$'
  "$root/tools/wine-run" --prepare $$ || return 1
}

# The local HTTP and HTTPS server of the transfer tests (testing/server), run natively
# on 127.0.0.1 for this command only: it stops when the command exits, or by itself
# after two hours. Its ports, chosen by the system so that runs from several work trees
# never collide, are exported as OV_TEST_HTTP_PORT, OV_TEST_HTTPS_PORT and
# OV_TEST_HTTPS_UNTRUSTED_PORT for the tests. The test certificate authority is made
# once per machine and put into the trusted root store of the tests' Wine prefix (and
# nowhere else); importing it again changes nothing. Needs ov_start_wine first.
ov_start_test_server() {  # build folder [server folder name]
  local folder=$1/${2:-testserver}
  local certificates="$ov_cache/testca"
  mkdir -p "$folder"
  "$root/testing/server/make_test_certificates.sh" "$certificates"
  /usr/bin/python3 "$root/testing/server/trust_registry.py" "$certificates/ca.der" "$folder/trust.reg"
  # Wine can lose a program at its very start (tools/wine-run): the import is tried three
  # times, the last try's own words kept.
  local try
  for try in 1 2 3; do
    "$root/tools/wine-run" reg import "Z:${folder//\//\\}\\trust.reg" >"$folder/trust.log" 2>&1 && break
    [ $try -lt 3 ] && continue
    cat "$folder/trust.log" >&2
    echo "tools: cannot trust the test certificate authority in the Wine prefix" >&2
    return 1
  done
  rm -f "$folder/state"
  /usr/bin/python3 "$root/testing/server/ov_test_server.py" --state "$folder/state" --root "$folder/files" \
    --cert-folder "$certificates" --media "$1/fixtures" --parent $$ --lifetime 7200 \
    </dev/null >"$folder/server.log" 2>&1 &
  local pid=$!
  ov_at_exit "kill $pid 2>/dev/null || true"
  local _
  for _ in $(seq 300); do
    [ -f "$folder/state" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -f "$folder/state" ]; then
    echo "tools: the test server did not start; see $folder/server.log" >&2
    return 1
  fi
  set -a
  source "$folder/state"
  set +a
  # Where benchmarks find the helper that times a native peer (run_native.py).
  export OV_TEST_SERVER_FOLDER="$root/testing/server"
}
