import { doneImage, ImageFace } from "../images/ImageFace";
import { currentShots } from "../model/selectors";
import type { ViewProps } from "../model/store";
import { useSelected } from "../../widgets/useStore";
import { videoSegments } from "./videoSegments";

/** The "video" view: how the shots will become segments; generation is not available yet. */
export function VideoSegmentsView({ store }: ViewProps) {
  const shots = useSelected(store, currentShots);
  const images = useSelected(store, (s) => s.shotImages);
  const segments = videoSegments(shots, images);
  return (
    <>
      <div className="sec">
        <h2>视频片段</h2>
        <span className="mt">Seedance 2.0 · 每段 ≤15s · 由分镜首尾帧驱动</span>
      </div>
      <div className="vseg-list">
        {segments === null ? (
          <div className="empty-hint" style={{ padding: 50 }}>
            先在「分镜板」生成分镜图,才能基于它合成视频片段。
            <br />
            每个分镜图将作为对应片段的首帧。
          </div>
        ) : (
          segments.map((segment, position) => (
            <div className="vseg" key={position}>
              <div className="vseg-frames">
                <div className="vf">
                  <ImageFace
                    state={doneImage(segment.image)}
                    placeholder={<span className="vf-ph">待出图</span>}
                  />
                  <span className="vf-tag">首帧</span>
                </div>
                <span className="vf-arrow">→</span>
                <div className="vf vf-end">
                  <span className="vf-ph">尾帧(自动)</span>
                </div>
              </div>
              <div className="vseg-info">
                <div className="vseg-t">{segment.title}</div>
                <div className="vseg-meta">{segment.meta}</div>
              </div>
              <button
                className="b"
                disabled={!segment.image}
                title={segment.image ? undefined : "需先有分镜图"}
                onClick={() => store.alert("视频生成(Seedance)即将接入,当前先打通图片链路")}
              >
                🎬 生成片段
              </button>
            </div>
          ))
        )}
      </div>
    </>
  );
}
