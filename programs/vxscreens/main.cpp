// vxscreens, the screens converter, as a host command: the request is
// checked on the host, then the screens file is read and written on the
// PC through the records layer's screens file code. A dump of text memory
// (render) needs no PC: it is drawn on the host.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "pc/drive_map.h"
#include "pc/term/batch_host.h"
#include "pc/term/usage.h"
#include "programs/vxscreens/screens_tool.h"

int main(int argc, char** argv) {
  using namespace vx::screens_tool;
  const int answered = pc::answer_usage(argc, argv, kUsage, kVersion);
  if (answered >= 0) return answered;
  Request request = parse_request(std::vector<std::string>(argv + 1, argv + argc));
  if (!request.error.empty()) {
    std::fprintf(stderr, "vxscreens: %s\n(vxscreens --help tells how to use it)\n", request.error.c_str());
    return 2;
  }
  std::string problem = check_output(request, ::isatty(STDOUT_FILENO) == 1);
  if (problem.empty() && request.command == Command::Render) return render_cells_file(request);
  if (problem.empty()) problem = check_screens_file(request);
  if (!problem.empty()) {
    std::fprintf(stderr, "vxscreens: %s\n", problem.c_str());
    return 1;
  }
  std::string error;
  auto drives = pc::DriveMap::open(pc::DriveMap::default_dosdevices_dir(), true, &error);
  std::optional<std::string> dos_path;
  if (drives) dos_path = drives->dos_path_for(request.screens_path);
  if (!dos_path) {
    std::fprintf(stderr, "vxscreens: %s lies on no DOS drive%s%s\n", request.screens_path.c_str(),
                 error.empty() ? "" : ": ", error.c_str());
    return 1;
  }
  std::vector<std::string> args = request_arguments(request, *dos_path);
  std::vector<char*> pointers{argv[0]};
  for (auto& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  return pc::run_tool(static_cast<int>(args.size() + 1), pointers.data(), screens_main);
}
