// Windows: no browser preview yet (the Linux one rides on libsoup).
#include <stdexcept>

#include "main/serve.h"

namespace veldra {

int RunServe(uint16_t) {
  throw std::runtime_error("l'aperçu pour navigateur (--serve) n'est pas encore disponible sous Windows");
}

}  // namespace veldra
