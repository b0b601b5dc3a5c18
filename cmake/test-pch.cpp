// Compiles the shared precompiled header of the test programs; nothing else lives here.
