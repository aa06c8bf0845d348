// The Radio-86RK family's machine classes, in catalogue order, and the
// RKSS model codes they answer to.
#include "framework/machine_registry.h"
#include "machines/radio86/apogee.h"
#include "machines/radio86/micro80.h"
#include "machines/radio86/microsha.h"
#include "machines/radio86/partner.h"
#include "machines/radio86/rk86.h"
#include "machines/shared/rk_format_machine.h"

// Five machines are registered here, and the order of these lines is the catalogue order.
VARNIX_REGISTER_MACHINE(TRK86);
VARNIX_REGISTER_MACHINE(TMicrosha);
VARNIX_REGISTER_MACHINE(TPartner);
VARNIX_REGISTER_MACHINE(TApogee);
VARNIX_REGISTER_MACHINE(TMicro80);

// Each RKSS model code is paired with the same string that the class's ClassName() returns, so
// these strings have to stay in step with those names.
static TRSSModelRegistration RK86Model(TRKModel::Radio86, "TRK86");
static TRSSModelRegistration MicroshaModel(TRKModel::Microsha, "TMicrosha");
static TRSSModelRegistration PartnerModel(TRKModel::Partner, "TPartner");
static TRSSModelRegistration ApogeeModel(TRKModel::Apogee, "TApogee");
static TRSSModelRegistration Micro80Model(TRKModel::Micro80, "TMicro80");
