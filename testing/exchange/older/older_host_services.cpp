#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::vector<std::unique_ptr<OlderHostService>> MakeOlderHostServices() {
  std::vector<std::unique_ptr<OlderHostService>> services;
  // One line per service: services.push_back(std::make_unique<...>());
  return services;
}

}  // namespace testexchange
