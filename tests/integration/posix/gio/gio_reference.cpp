// The reference the browser lookup is measured against: GIO's choice of the
// default application for a file name's type, and GIO's start of it with one
// address. Built for the tests only; the program never links GIO.
//
//   gio_reference <file name> <address>
//
// prints "type=<content type>", "id=<desktop id or nothing>", then
// "launch=ok" or "launch=error:<message>" when there was an application.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gio_reference <file name> <address>\n");
    return 2;
  }
  gchar* type = g_content_type_guess(argv[1], nullptr, 0, nullptr);
  std::printf("type=%s\n", type ? type : "");
  GAppInfo* info = type ? g_app_info_get_default_for_type(type, FALSE) : nullptr;
  g_free(type);
  std::printf("id=%s\n", info && g_app_info_get_id(info) ? g_app_info_get_id(info) : "");
  if (!info) return 0;
  GList* uris = g_list_append(nullptr, argv[2]);
  GError* error = nullptr;
  const gboolean started = g_desktop_app_info_launch_uris_as_manager(
      G_DESKTOP_APP_INFO(info), uris, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr,
      &error);
  if (started)
    std::printf("launch=ok\n");
  else
    std::printf("launch=error:%s\n", error ? error->message : "");
  if (error) g_error_free(error);
  g_list_free(uris);
  g_object_unref(info);
  return 0;
}
