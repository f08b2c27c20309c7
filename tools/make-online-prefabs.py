#!/usr/bin/env python3
"""Writes the online prefabs of MainMenu (assets/prefabs/online/ChatRoom.json, DeviceReport.json).

The chat room: a button that opens the chat panel (list, own lines on the right, names and ages,
input, send, gifts of 10/50/100 coins, the request button, close, the coin balance), the chat
client, the line and request templates, the pools of its coin and gift flights and its "ChatRung"
feedback. Run it again after changing it; the files are data.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "prefabs", "online")
INK = "#3A2614"


def rt(size=None, pos=None, anchor_min=None, anchor_max=None, pivot=None):
    c = {"type": "RectTransform"}
    if anchor_min is not None:
        c["anchorMin"] = anchor_min
    if anchor_max is not None:
        c["anchorMax"] = anchor_max
    if pivot is not None:
        c["pivot"] = pivot
    if size is not None:
        c["sizeDelta"] = size
    if pos is not None:
        c["anchoredPosition"] = pos
    return c


def text(name, size, pos, content, font=24, color=INK, align="MiddleCenter", bold=False, **kw):
    t = {"type": "Text", "text": content, "fontSize": font, "color": color, "alignment": align,
         "raycastTarget": False, "richText": False}
    if bold:
        t["fontStyle"] = "Bold"
    return {"name": name, "components": [rt(size, pos, **kw), t]}


def button(name, size, pos, sprite, calls, label=None, font=26, **kw):
    b = {"name": name, "components": [rt(size, pos, **kw), {"type": "Image", "sprite": sprite},
                                      {"type": "Button", "onClick": calls}]}
    if label is not None:
        b["children"] = [text("Text", [size[0] - 16, size[1] - 12], [0, 0], label, font, "#FFFFFF", bold=True)]
    return b


def call(method, arg=None):
    c = {"target": {"ref": "/ChatCanvas/ChatClient"}, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def line(name, sprite, align):
    return {
        "name": name,
        "components": [rt([640, 76]), {"type": "Image", "sprite": sprite},
                       {"type": "LayoutElement", "preferredHeight": 76, "minHeight": 76},
                       {"type": "ThongTinNoiDungChat",
                        "text": {"ref": "Message", "component": "Text"},
                        "time": {"ref": "Time", "component": "Text"},
                        "playerName": {"ref": "Name", "component": "Text"}}],
        "children": [
            text("Name", [400, 24], [0, 24], "", 18, "#7D4B20", align, bold=True),
            text("Message", [600, 40], [0, -8], "", 22, INK, align),
            text("Time", [120, 22], [250 if align != "MiddleRight" else -250, 24], "Now", 16, "#8A5A2B"),
        ],
    }


def flight(name, sprite, size, speed):
    return {"name": name, "active": False,
            "components": [rt(size), {"type": "Image", "sprite": sprite, "raycastTarget": False},
                           {"type": "GameobjectMoveToCanvas", "typeDestroy": "Hit", "speed": speed,
                            "radiusMinMax": [-120, 120], "scaleMinMax": [1, 1.6], "distance": 4,
                            "minTimeNextSpawn": 0, "minDistanceToSpawn": 0}]}


def chat_effects():
    """The chat's pools (coin flights, the gift flight, the coin burst) and its "ChatRung" shake."""
    pools = {
        "name": "ChatPools",
        "components": [{"type": "PoolManager",
                        "poolEntity": {"ref": "/ChatCanvas/ChatPools/PoolEntity", "component": "PoolEntity"},
                        "pools": [{"tag": "CoinEffect", "effectTemplate": {"ref": "/ChatCanvas/ChatPools/CoinEffect"}, "size": 10},
                                  {"tag": "GiftEffectUI", "effectTemplate": {"ref": "/ChatCanvas/ChatPools/GiftEffectUI"}, "size": 4},
                                  {"tag": "CoinHit", "effectTemplate": {"ref": "/ChatCanvas/ChatPools/CoinHit"}, "size": 4}]}],
        "children": [
            {"name": "PoolEntity", "components": [{"type": "PoolEntity"}]},
            flight("CoinEffect", "ui/icon_coin", [36, 36], 1.6),
            flight("GiftEffectUI", "online/icon_gift", [64, 64], 1.2),
            {"name": "CoinHit", "active": False,
             "components": [rt([72, 72]), {"type": "Image", "sprite": "ui/icon_coin", "raycastTarget": False},
                            {"type": "EffectLifeTime", "typeDestroy": "Time", "lifeTime": 0.4,
                             "minTimeNextSpawn": 0, "minDistanceToSpawn": 0}]},
        ],
    }
    feedback = {
        "name": "ChatFeedback",
        "components": [{"type": "FeedBackManager",
                        "FeedbackPlayers": [{"ref": "/ChatCanvas/ChatFeedback/ChatRung", "component": "FeedbackPlayer"}]}],
        "children": [{"name": "ChatRung",
                      "components": [{"type": "FeedbackPlayer", "ignoreTimeScale": True,
                                      "steps": [{"kind": "ShakeTransform", "target": {"ref": "/ChatCanvas/PanelChat/Scroll"},
                                                 "duration": 0.25, "amplitude": 6, "axes": [1, 0, 0]}]}]}],
    }
    return [pools, feedback]


def chat_room():
    panel = {
        "name": "PanelChat", "active": False,
        "components": [rt([760, 640], [0, -20]), {"type": "Image", "sprite": "ui/panel"}],
        "children": [
            text("Title", [300, 48], [-170, 270], "Chat", 34, bold=True),
            {"name": "Coin", "components": [rt([40, 40], [150, 272]), {"type": "Image", "sprite": "ui/icon_coin"}]},
            text("TextBalanceAmount", [140, 40], [240, 272], "0", 28, bold=True, align="MiddleLeft"),
            button("BtnClose", [60, 60], [340, 290], "ui/btn_red", [call("HideChatPanel")], "X", 28),
            {
                "name": "Scroll",
                "components": [rt([680, 380], [0, 40]), {"type": "RectMask2D"},
                               {"type": "ScrollRect", "content": {"ref": "Content", "component": "RectTransform"},
                                "horizontal": False, "vertical": True}],
                "children": [{
                    "name": "Content",
                    "components": [rt([0, 380], [0, 0], [0, 1], [1, 1], [0.5, 1]),
                                   {"type": "VerticalLayoutGroup", "spacing": 6, "childControlHeight": True,
                                    "childControlWidth": True, "childForceExpandHeight": False},
                                   {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}],
                }],
            },
            {
                "name": "Input",
                "components": [rt([470, 60], [-100, -190]), {"type": "Image", "sprite": "online/input"},
                               {"type": "InputField", "textComponent": {"ref": "Text", "component": "Text"},
                                "placeholder": {"ref": "Placeholder", "component": "Text"}, "characterLimit": 200}],
                "children": [text("Text", [440, 50], [0, 0], "", 24, align="MiddleLeft"),
                             text("Placeholder", [440, 50], [0, 0], "Type a message...", 22, "#A08060", "MiddleLeft")],
            },
            button("BtnSend", [150, 60], [240, -190], "ui/btn_green", [call("SendChat")], "Send"),
            button("BtnGift10", [150, 60], [-250, -262], "ui/btn_orange", [call("createButtonGiveGift", 10)], "10"),
            button("BtnGift50", [150, 60], [-85, -262], "ui/btn_orange", [call("createButtonGiveGift", 50)], "50"),
            button("BtnGift100", [150, 60], [80, -262], "ui/btn_orange", [call("createButtonGiveGift", 100)], "100"),
            button("BtnHelp", [150, 60], [245, -262], "ui/btn_blue", [call("CreateHelpButton")], "Help"),
            {"name": "GiftTarget", "components": [rt([10, 10], [200, 272])]},
        ],
    }
    templates = {
        "name": "Templates", "active": False,
        "components": [rt([10, 10])],
        "children": [
            line("LineOther", "online/bubble", "MiddleLeft"),
            line("LineYou", "online/bubble_you", "MiddleRight"),
            {
                "name": "RequestButton",
                "components": [rt([640, 76]), {"type": "Image", "sprite": "online/request"},
                               {"type": "LayoutElement", "preferredHeight": 76, "minHeight": 76},
                               {"type": "Button"},
                               {"type": "HellpBtn", "btn": {"ref": ".", "component": "Button"},
                                "text": {"ref": "Label", "component": "Text"}}],
                "children": [{"name": "Icon", "components": [rt([48, 48], [-280, 0]), {"type": "Image", "sprite": "online/icon_gift"}]},
                             text("Label", [540, 60], [30, 0], "", 22, bold=True)],
            },
        ],
    }
    client = {
        "name": "ChatClient",
        "components": [{
            "type": "ChatClient",
            "panel": {"ref": "/ChatCanvas/PanelChat"},
            "thongTinNoiDungChat": {"ref": "/ChatCanvas/Templates/LineOther", "component": "ThongTinNoiDungChat"},
            "thongTinNoiDungChat_You": {"ref": "/ChatCanvas/Templates/LineYou", "component": "ThongTinNoiDungChat"},
            "NoiDungChat": {"ref": "/ChatCanvas/PanelChat/Input", "component": "InputField"},
            "content": {"ref": "/ChatCanvas/PanelChat/Scroll/Content"},
            "hellpBtn": {"ref": "/ChatCanvas/Templates/RequestButton", "component": "HellpBtn"},
            "effectTangQuaPosition": {"ref": "/ChatCanvas/PanelChat/GiftTarget"},
            "softwareId": "softwareID",
            "zone": "vn",
            "playerName": "Player",
            "TinNhanChoNguoiGui": "Your request is posted ({0})",
            "TypeMessage": "GiveGift",
        }],
    }
    return {
        "name": "ChatCanvas",
        "components": [rt(), {"type": "Canvas", "sortingOrder": 50},
                       {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
                        "screenMatchMode": "Expand"}],
        "children": [
            client,
            button("BtnChat", [96, 96], [-70, 70], "online/icon_chat", [call("ShowChatPanel")],
                   anchor_min=[1, 0], anchor_max=[1, 0]),
            panel,
            templates,
            *chat_effects(),
        ],
    }


def device_report():
    return {
        "name": "DeviceCanvas",
        "components": [rt(), {"type": "Canvas", "sortingOrder": 40},
                       {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
                        "screenMatchMode": "Expand"}],
        "children": [
            {"name": "ConfigManager", "components": [{"type": "ConfigManager", "softwareId": "softwareID"}]},
            {
                "name": "BtnDevice",
                "components": [rt([56, 56], [40, 40], [0, 0], [0, 0]), {"type": "Image", "sprite": "online/icon_device"},
                               {"type": "Button"},
                               {"type": "DeviceInfo", "button": {"ref": ".", "component": "Button"},
                                "thongBao": {"ref": "/DeviceCanvas/PanelDevice/Text", "component": "Text"},
                                "panelInfo": {"ref": "/DeviceCanvas/PanelDevice"}}],
            },
            {
                "name": "PanelDevice", "active": False,
                "components": [rt([560, 200], [300, 140], [0, 0], [0, 0]), {"type": "Image", "sprite": "ui/panel"}],
                "children": [text("Text", [500, 150], [0, 0], "", 18, align="UpperLeft"),
                             {"name": "BtnClose",
                              "components": [rt([44, 44], [250, 80]), {"type": "Image", "sprite": "ui/btn_red"},
                                             {"type": "Button", "onClick": [{"target": {"ref": "/DeviceCanvas/BtnDevice"}, "method": "Hide"}]}],
                              "children": [text("Text", [40, 40], [0, 0], "X", 22, "#FFFFFF", bold=True)]}],
            },
        ],
    }


def write(name, data):
    with open(os.path.join(ROOT, name), "w", encoding="utf-8") as f:
        json.dump(data, f, indent=2, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    os.makedirs(ROOT, exist_ok=True)
    write("ChatRoom.json", chat_room())
    write("DeviceReport.json", device_report())
