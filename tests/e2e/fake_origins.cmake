# The simulated League's addresses (tools/fake_league): its statistics service and its CDN, which
# also stands in for the asset mirror. Both builds' programs for the simulated League use them
# (tests/e2e/CMakeLists.txt, tools/webview2_standin/standin.cmake).
set(BW_FAKE_ORIGINS BW_STATS_ORIGIN "http://127.0.0.1:8787" BW_CDN_ORIGIN "http://127.0.0.1:8788"
                    BW_ASSET_MIRROR_ORIGIN "http://127.0.0.1:8788")
