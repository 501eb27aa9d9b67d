// The local service for the window suites that run the real UI (look, typing, the accessibility
// tree): on the port the UI was built for, in memory, with its development controls on and
// background work sped up.
import { startLocalService } from "../../localservice/harness/service.mjs";

export function startService(port) {
  return startLocalService({ port, speed: 50, echo: false });
}
