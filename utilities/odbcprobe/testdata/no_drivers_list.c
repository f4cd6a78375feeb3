/* An ODBC installer library that lists no drivers: it lacks SQLGetInstalledDrivers. */
int SQLInstallerError(void) {
    return 100;
}
