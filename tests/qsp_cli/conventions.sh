# The conventions every command shares: --version (the one version text of
# the suite), -h per command, -- ends
# the options (a file named like an option is then a name), -q prints
# nothing but errors, -v a line for each file.
version=$(sed -n 's/^#define ZS_VERSION_TEXT "\(.*\)"$/\1/p' "$CASES/../../common/Version.h")
[ "$(qsp --version)" = "qsp (Zentsuite) $version" ] && echo "--version: the suite's version"

qsp t -h | head -n 1
qsp x --help | grep -c -- '--stdout'
put ./-v 'dash file'
put tree/a.txt 'abc'
rc qsp a dash.qsp -- -v tree
qsp l dash.qsp
echo "== -q"
rc qsp a -q q.qsp tree
rc qsp x -q q.qsp out
rc qsp t -q q.qsp
rc qsp d -q q.qsp 'tree\a.txt' 'tree\none'
rc qsp sfx -q --stub no-stub q.qsp
echo "== -v"
rc qsp a -v v.qsp tree -- -v
rc qsp x v.qsp --verbose -y out2
rc qsp d -v v.qsp -- -v
qsp compress -v -- -v v.klzc
