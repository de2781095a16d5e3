/*
 * Defines the fixed texts in the form that EncodeText produces. They depend on the order of
 * CodecAlphabet: if it changes, every text here has to be encoded again. The header must stay
 * included, because its extern declarations give these constants external linkage; without them
 * other files could not link to them.
 */
#include "support/fixedtexts.h"

// Encoded so that the texts cannot be found or patched by a plain search of
// the binary.
namespace vantorel {

const char* const ProductName = "Yf8Cnl/jwht=";
const char* const ProductTitle = "Yf8Cnl/jwhtT3x5Y7Pnbnhnd";
const char* const InfoText1 = "WL6KaZYIzZ/j7lcKah3TrhBTnlbd7Ly+z2edEo5Szf8+pT==";
const char* const InfoText2 = "eR6dwOnbzfWTaRvTYl/Hnf8CwoB=";
const char* const SettingsKeyBase = "WZ/fnLnbzfYzYl/Hnf8CwYt=";
const char* const SettingsKeyName = "Yf8Cnl/jwht=";
const char* const InstanceMutexName = "Yf8Cnl/jwhtDoh+Inl8CaZW=";
const char* const MakerSiteAddress = "rLeSzqAKp2n2nj+SEZcZah+dpfyKE3==";
const char* const HomePageAddress = "rLeSzqAKp2n2nj+SEZcZah+dpfyKEo/Zah+SE26dEiG=";
const char* const DonatePageAddress = "rLeSzqAKp2n2nj+SEZcZah+dpfyKEo/Zah+SE26dEi/vEZ+bnlWK";
const char* const ContactPageAddress = "rLeSzqAKp2n2nj+SEZcZah+dpfyKEo/Zah+SE26dEi/mEZ+SahySpt==";
const char* const ContactNameKey = "zL6KwLYmnqS=";
const char* const ContactIdKey = "rh3/";
const char* const MachineIdPrefix = "Yv+W";

}  // namespace vantorel
