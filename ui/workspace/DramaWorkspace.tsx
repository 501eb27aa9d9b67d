import type { Id } from "../core/api";

export interface DramaWorkspaceProps {
  id: Id;
  balance: number;
  onBalance: (balance: number) => void;
  onBack: () => void;
}

// Placeholder until the workspace lands.
export function DramaWorkspace(_props: DramaWorkspaceProps) {
  return <div className="wb-root" />;
}
