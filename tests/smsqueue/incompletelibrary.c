/* A gateway library of the wrong version: it has setWebService, but none of
   the gateway calls. */
__attribute__((visibility("default"))) int setWebService(const char *url)
{
    (void)url;
    return 0;
}
