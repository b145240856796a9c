// The building blocks of every main-window page: icons, the large page title, grouped lists
// with rows, switches, segmented controls and the empty state.
import type { ComponentChildren } from "preact";
import { Boundary } from "./errorBoundary";
import { iconPaths, type IconName } from "./icons";

export const disclaimerText =
  "Brindleway isn't endorsed by Riot Games and doesn't reflect the views or opinions of Riot " +
  "Games or anyone officially involved in producing or managing Riot Games properties. Riot " +
  "Games, and all associated properties are trademarks or registered trademarks of Riot Games, " +
  "Inc.";

export function Icon(props: { name: IconName; size?: number; stroke?: boolean }) {
  const { name, size = 22, stroke = false } = props;
  const paint = stroke
    ? ({
        fill: "none",
        stroke: "currentColor",
        "stroke-width": 1.6,
        "stroke-linecap": "round",
        "stroke-linejoin": "round",
      } as const)
    : { fill: "currentColor" };
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden="true" {...paint}>
      <path d={iconPaths[name]} />
    </svg>
  );
}

export function LargeTitle(props: {
  title: ComponentChildren;
  subtitle?: ComponentChildren;
  accessory?: ComponentChildren;
}) {
  return (
    <div class="large-title">
      <div>
        <h1>{props.title}</h1>
        {props.subtitle != null && <p>{props.subtitle}</p>}
      </div>
      {props.accessory}
    </div>
  );
}

/** A group of rows, a card of its own: a throw while one renders leaves the other groups. */
export function Group(props: {
  header?: ComponentChildren;
  footer?: ComponentChildren;
  children?: ComponentChildren;
}) {
  return (
    <Boundary what="these settings">
      <section class="group">
        {props.header != null && <h2 class="group-header">{props.header}</h2>}
        <div class="group-body">{props.children}</div>
        {props.footer != null && <footer class="group-footer">{props.footer}</footer>}
      </section>
    </Boundary>
  );
}

function hasChildren(children: ComponentChildren): boolean {
  if (Array.isArray(children)) return children.some(hasChildren);
  return children != null && children !== false && children !== true;
}

export function Row(props: {
  title: ComponentChildren;
  detail?: ComponentChildren;
  children?: ComponentChildren;
}) {
  return (
    <div class="row">
      <div class="row-text">
        <div class="row-title">{props.title}</div>
        {props.detail != null && <div class="row-detail">{props.detail}</div>}
      </div>
      {hasChildren(props.children) && <div class="row-accessory">{props.children}</div>}
    </div>
  );
}

export function Switch(props: {
  checked: boolean;
  onChange: (on: boolean) => void;
  label: string;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={props.checked}
      aria-label={props.label}
      class={props.checked ? "switch on" : "switch"}
      onClick={() => props.onChange(!props.checked)}
    >
      <span class="switch-knob" />
    </button>
  );
}

export interface SegmentOption<T extends string> {
  value: T;
  label: string;
}

export function Segmented<T extends string>(props: {
  value: T;
  options: readonly SegmentOption<T>[];
  onChange: (value: T) => void;
}) {
  return (
    <div class="segmented" role="radiogroup">
      {props.options.map((option) => {
        const checked = option.value === props.value;
        return (
          <button
            key={option.value}
            type="button"
            role="radio"
            aria-checked={checked}
            class={checked ? "active" : undefined}
            onClick={() => props.onChange(option.value)}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}

export function EmptyState(props: {
  icon: IconName;
  title: ComponentChildren;
  text: ComponentChildren;
}) {
  return (
    <div class="empty-state">
      <div class="empty-icon">
        <Icon name={props.icon} size={30} />
      </div>
      <h3>{props.title}</h3>
      <p>{props.text}</p>
    </div>
  );
}

/**
 * A player's name: a Riot ID's game name, with its tag when given. A name has up to 16 letters
 * and a tag up to 5, in any script, and no place to break: it is cut with an ellipsis where its
 * room ends, and reads whole in its tooltip. Its flex or grid parents must let it shrink
 * (`min-width: 0`).
 */
export function PlayerName(props: { name: string; tag?: string; class?: string }) {
  const { name, tag } = props;
  return (
    <span
      class={props.class ? `riot-name ${props.class}` : "riot-name"}
      title={tag ? `${name}#${tag}` : name}
    >
      {name}
      {tag && <span class="muted">#{tag}</span>}
    </span>
  );
}
