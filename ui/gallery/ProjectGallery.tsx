import type { Id } from "../core/api";

// Placeholder until the gallery lands.
export function ProjectGallery(_props: { onOpen: (id: Id) => void }) {
  return <div className="body projects-page" />;
}
