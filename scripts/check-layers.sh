#!/usr/bin/env bash
# Checks the layering of the source tree (ARCHITECTURE.md draws it):
#   - every folder of src/ includes only its own headers and those of the layers it may use,
#     and the tests of tests/<layer> keep to the same table (plus tests/support);
#   - the folder include graph, as found in the files, has no cycle;
#   - Qt headers only in the Qt layers, OpenGL and EGL headers only in the GL layers;
#   - every CMakeLists.txt under src/ builds only files of its own folder, and no CMake
#     fragment is included anywhere.
# Usage: scripts/check-layers.sh [SOURCE_ROOT]. Prints each breach; exits 1 if there is any.
set -uo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

# The layers by row, bottom first (ARCHITECTURE.md draws them). A folder may include the
# folders of any lower row, never one of its own row or above: so the folders of a row know
# nothing of each other.
rows=(
  "mesh"
  "io subdivision tools"
  "framework help"
  "scene"
  "document"
  "render ui"
  "viewer"
  "app cli python"
)
# Pairs the rows would allow but the program keeps apart: the command line has no window, and
# the Python module runs the document's commands without one.
declare -A never_uses=(
  [cli]="viewer"
  [python]="render ui viewer"
)
declare -A may_use=()
below=""
for row in "${rows[@]}"; do
  for layer in $row; do
    uses=""
    for lower in $below; do
      case " ${never_uses[$layer]:-} " in *" $lower "*) ;; *) uses="$uses $lower" ;; esac
    done
    may_use[$layer]=${uses# }
  done
  below="$below $row"
done

# What tests may use beyond their layer's own table: the tools tests read sample meshes, and
# the subdivision tests read them and compare the saved bytes of the two mesh kernels.
declare -A tests_may_also_use=(
  [tools]="io"
  [subdivision]="io"
)
qt_layers=" ui viewer app "
gl_layers=" render viewer app cli "

declare -A includes_of=()  # folder -> the folders its files include
breaches=0
breach() {
  echo "$1"
  breaches=$((breaches + 1))
}

allowed() {  # allowed FOLDER TARGET
  [ "$1" = "$2" ] && return 0
  case " ${may_use[$1]} " in *" $2 "*) return 0 ;; esac
  return 1
}

# --- every folder of src/ is a layer with its own CMakeLists.txt ---
for dir in src/*/; do
  layer=$(basename "$dir")
  [ -n "${may_use[$layer]+set}" ] || breach "src/$layer: a folder that is no layer (add it to scripts/check-layers.sh)"
  [ -f "$dir/CMakeLists.txt" ] || breach "src/$layer: no CMakeLists.txt"
done

# --- includes ---
check_includes() {  # check_includes FILE LAYER KIND(src|tests)
  local file=$1 layer=$2 kind=$3 line target
  while IFS= read -r line; do
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      target=${BASH_REMATCH[1]}
      [[ $target == */* ]] || continue  # beside the file
      target=${target%%/*}
      if [ "$kind" = src ] && [ "$target" != "$layer" ]; then
        case " ${includes_of[$layer]:-} " in *" $target "*) ;; *) includes_of[$layer]="${includes_of[$layer]:-} $target" ;; esac
      fi
      if [ "$kind" = tests ]; then
        [ "$target" = support ] && continue
        case " ${tests_may_also_use[$layer]:-} " in *" $target "*) continue ;; esac
      fi
      allowed "$layer" "$target" || breach "$file: $layer may not include \"${BASH_REMATCH[1]}\""
    elif [ "$kind" = src ] && [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      target=${BASH_REMATCH[1]}
      if [[ $target =~ ^(Q[A-Za-z]+|Qt[A-Za-z]*/.*|q[a-z_]+\.h)$ ]] && [[ $qt_layers != *" $layer "* ]]; then
        breach "$file: a Qt header <$target> outside the Qt layers"
      fi
      if [[ $target =~ ^(GL|EGL|GLES[0-9]*|KHR)/ ]] && [[ $gl_layers != *" $layer "* ]]; then
        breach "$file: an OpenGL header <$target> outside the GL layers"
      fi
    fi
  done < "$file"
}
while IFS= read -r file; do
  layer=${file#src/}
  layer=${layer%%/*}
  [ -n "${may_use[$layer]+set}" ] && check_includes "$file" "$layer" src
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
while IFS= read -r file; do
  layer=${file#tests/}
  layer=${layer%%/*}
  # Helpers, data, and the tests of the installed tree (packaging/ is no layer of src/).
  case $layer in support | data | packaging) continue ;; esac
  if [ -z "${may_use[$layer]+set}" ]; then
    breach "$file: tests/$layer matches no layer of src/"
    continue
  fi
  check_includes "$file" "$layer" tests
done < <(find tests -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

# --- the folder include graph of src/, as found, has no cycle (depth-first search;
# colours: 0 not seen, 1 on the current path, 2 done) ---
declare -A colour=()
visit() {
  local layer=$1 next
  colour[$layer]=1
  for next in ${includes_of[$layer]:-}; do
    if [ "${colour[$next]:-0}" = 1 ]; then
      breach "include graph: a cycle through $layer -> $next"
    elif [ "${colour[$next]:-0}" = 0 ]; then
      visit "$next"
    fi
  done
  colour[$layer]=2
}
for layer in "${!includes_of[@]}"; do
  [ "${colour[$layer]:-0}" = 0 ] && visit "$layer"
done

# --- build files ---
while IFS= read -r fragment; do
  breach "$fragment: a CMake fragment; give the folder a CMakeLists.txt instead"
done < <(find . -path ./build -prune -o -path ./.git -prune -o -name '*.cmake' -print)
while IFS= read -r lists; do
  if grep -nE '^[[:space:]]*include[[:space:]]*\([^)]*(\.cmake|/)' "$lists" >/dev/null; then
    breach "$lists: includes a CMake file"
  fi
done < <(find . -path ./build -prune -o -path ./.git -prune -o -name CMakeLists.txt -print)
while IFS= read -r lists; do
  dir=$(dirname "$lists")
  for source in $(grep -v '^[[:space:]]*#' "$lists" | grep -oE '[^[:space:]()"]+\.(cpp|h)\b' | sort -u); do
    if [[ $source == */* ]] || [[ $source == *'$'* ]]; then
      breach "$lists: builds $source, which is not a file of its own folder"
    elif [ ! -f "$dir/$source" ]; then
      breach "$lists: builds $source, which is not in $dir"
    fi
  done
done < <(find src -name CMakeLists.txt | sort)

# --- what each target links: a target of src/<layer> links only targets of its own layer
# and of the layers it may include, and reaches Qt and OpenGL (through everything it links)
# only in the layers marked for them; the command line's snapshot reads the profile through
# Qt Core alone ---
qt_core_layers=" cli "
declare -A layer_of_target=()  # target -> its folder
declare -A links_of=()         # target -> the targets and packages it links
while IFS= read -r lists; do
  layer=$(basename "$(dirname "$lists")")
  flat=$(grep -v '^[[:space:]]*#' "$lists" | tr '\n' ' ')
  while read -r name; do
    [ -n "$name" ] && layer_of_target[$name]=$layer
  done < <(grep -oE '(add_library|add_executable)\([[:space:]]*[A-Za-z0-9_-]+' <<<"$flat" | sed -E 's/.*\([[:space:]]*//')
  while read -r call; do
    [ -n "$call" ] || continue
    set -- $call
    name=$1
    shift
    links_of[$name]="${links_of[$name]:-} $*"
  done < <(grep -oE 'target_link_libraries\([^)]*\)' <<<"$flat" | sed -E 's/target_link_libraries\(//; s/\)$//; s/\b(PUBLIC|PRIVATE|INTERFACE)\b//g')
done < <(find src -name CMakeLists.txt | sort)
reaches() {  # reaches TARGET: every target and package TARGET links, directly or not
  local seen=" " todo=$1 next dep
  while [ -n "$todo" ]; do
    set -- $todo
    next=$1
    shift
    todo="$*"
    for dep in ${links_of[$next]:-}; do
      case $seen in *" $dep "*) continue ;; esac
      seen="$seen$dep "
      todo="$todo $dep"
    done
  done
  echo "$seen"
}
for target in "${!layer_of_target[@]}"; do
  layer=${layer_of_target[$target]}
  for dep in ${links_of[$target]:-}; do
    dep_layer=${layer_of_target[$dep]:-}
    [ -n "$dep_layer" ] || continue
    allowed "$layer" "$dep_layer" || breach "src/$layer/CMakeLists.txt: $target ($layer) may not link $dep ($dep_layer)"
  done
  for dep in $(reaches "$target"); do
    case $dep in
      Qt6::Core)
        [[ $qt_layers == *" $layer "* || $qt_core_layers == *" $layer "* ]] ||
          breach "src/$layer/CMakeLists.txt: $target reaches Qt ($dep) outside the Qt layers" ;;
      Qt6::*)
        [[ $qt_layers == *" $layer "* ]] || breach "src/$layer/CMakeLists.txt: $target reaches Qt ($dep) outside the Qt layers" ;;
      OpenGL::*)
        [[ $gl_layers == *" $layer "* ]] || breach "src/$layer/CMakeLists.txt: $target reaches OpenGL ($dep) outside the GL layers" ;;
    esac
  done
done

if [ "$breaches" -gt 0 ]; then
  echo "$breaches breach(es) of the layering"
  exit 1
fi
echo "layers: ${#may_use[@]} folders of src/, includes one way, no cycle, each folder builds its own files and links one way"
