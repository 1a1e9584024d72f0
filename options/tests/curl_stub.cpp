// A library under libcurl's versioned name that lacks nearly all of its functions: the version
// query must take it for no libcurl at all.
extern "C" void* curl_easy_init() {
    return nullptr;
}
