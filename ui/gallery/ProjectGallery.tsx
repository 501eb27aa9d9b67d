import { useEffect, useState } from "react";
import type { ApiClient, Id } from "../core/api";
import { browserClock } from "../core/polls";
import type { DramaListItem } from "../core/records";
import { coverEmoji, genreTags, statusLine } from "./cards";
import { useStore } from "../widgets/useStore";
import { GalleryStore } from "./galleryStore";
import { NewDramaDialog } from "./NewDramaDialog";
import { rovingItem, useRoving } from "../widgets/useRoving";
import { warmSheetsWhenIdle } from "../styles/warmFonts";

export interface ProjectGalleryProps {
  /** The service client; tests hand in a scripted one. */
  api: ApiClient;
  onOpen: (id: Id) => void;
}

export function ProjectGallery({ api, onOpen }: ProjectGalleryProps) {
  const [dialogOpen, setDialogOpen] = useState(false);
  const [store] = useState(() => new GalleryStore({ list: api.drama.list, clock: browserClock }));
  useEffect(() => store.mount(), [store]);
  // The next screen is most likely a drama's workspace: its fonts, while this one is looked at.
  useEffect(() => warmSheetsWhenIdle(window), []);
  const state = useStore(store);
  // The create card and the dramas' cards: one Tab stop, arrow keys move along them.
  const roving = useRoving("dramas", state.dramas.length + 1);

  return (
    <main className="body projects-page">
      <div className="page-h" role="heading" aria-level={1}>
        我的短剧
      </div>
      <div className="page-sub">从一句话开始,AI 帮你生成世界观、人物、剧本、分镜。</div>
      {state.loading ? (
        <div className="center">加载中…</div>
      ) : (
        <div className="grid project-grid">
          <div
            className="dcard new"
            {...rovingItem(roving.keys, 0, roving.stop === 0, () => setDialogOpen(true))}
          >
            <div className="plus">+</div>
            <div className="nt">新建短剧</div>
            <div className="ns">用一句话开始,AI 搭好骨架</div>
          </div>
          {state.dramas.map((item, position) => (
            <DramaCard
              key={item.id}
              item={item}
              position={position}
              roving={rovingItem(roving.keys, position + 1, roving.stop === position + 1, () =>
                onOpen(item.id),
              )}
            />
          ))}
        </div>
      )}
      {dialogOpen && (
        <NewDramaDialog
          api={api}
          onClose={() => setDialogOpen(false)}
          onCreated={(id) => {
            setDialogOpen(false);
            onOpen(id);
          }}
        />
      )}
    </main>
  );
}

function DramaCard({
  item,
  position,
  roving,
}: {
  item: DramaListItem;
  position: number;
  roving: ReturnType<typeof rovingItem>;
}) {
  const tags = genreTags(item.genre);
  return (
    <div className="dcard" {...roving}>
      <div className="cover">
        {item.cover_url ? (
          <img className="cov-img" src={item.cover_url} alt="" />
        ) : (
          <span className="em">{coverEmoji(position)}</span>
        )}
        {item.cover_pending === true && (
          <div className="cov-badge">
            <span className="cb-dot" />
            封面生成中
          </div>
        )}
      </div>
      <div className="di">
        <h3>{item.title}</h3>
        {tags.shown.length > 0 && (
          <div className="tags">
            {tags.shown.map((genre) => (
              <span className="tag" key={genre}>
                {genre}
              </span>
            ))}
            {tags.more > 0 && <span className="tag more">+{tags.more}</span>}
          </div>
        )}
        <div className="mt">{statusLine(item)}</div>
      </div>
    </div>
  );
}
