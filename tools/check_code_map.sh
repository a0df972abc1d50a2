#!/bin/sh
# docs/architecture.md's code map against the tree: every source file of
# the code folders is named in it (as `path`), and every such path it
# names exists. Run with the source root as argument.
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
map=docs/architecture.md
status=0
for file in $(find pc toolkit records guard setup editor installer programs tools demo \
                   \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' \) 2>/dev/null | sort); do
  grep -qF "\`$file\`" "$map" || { echo "$file: not in the code map"; status=1; }
done
for path in $(grep -o '`\(pc\|toolkit\|records\|guard\|setup\|editor\|installer\|programs\|tools\|demo\)/[^` ]*\.\(cpp\|h\|sh\)`' "$map" | tr -d '`' | sort -u); do
  [ -f "$path" ] || { echo "$path: in the code map, not in the tree"; status=1; }
done
[ $status = 0 ] && echo "code map: matches the tree"
exit $status
