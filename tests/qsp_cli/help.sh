# The help text lists every command.
qsp --help
