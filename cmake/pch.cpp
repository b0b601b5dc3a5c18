// Compiles the shared precompiled header of the project's libraries; nothing else lives here.
