// The rack in its flight cases, as the module's QuickScene ("scene3d") describes it: merged parts
// with their materials, the camera and the studio's light. With the studio picture as light probe,
// one shadowing light and a floor that mirrors the studio; without it (a software renderer), a
// shadow-casting key light, two fills and an ambient share. Units are
// metres, so the clip planes, the shadow distance and the shadow bias are set for a scene of a few
// metres (Qt Quick 3D's defaults suit hundreds of units).
import QtQuick
import QtQuick3D

Item {
    id: root

    View3D {
        id: view
        anchors.fill: parent
        camera: camera

        environment: SceneEnvironment {
            backgroundMode: SceneEnvironment.Color
            clearColor: scene3d.background
            antialiasingMode: scene3d.multisampling ? SceneEnvironment.MSAA : SceneEnvironment.NoAA
            antialiasingQuality: SceneEnvironment.High
            lightProbe: scene3d.lightProbe ? studioProbe : null
            probeExposure: scene3d.environmentIntensity
        }

        Texture {
            id: studioProbe
            textureData: scene3d.studio
        }

        PerspectiveCamera {
            id: camera
            position: scene3d.cameraPosition
            rotation: scene3d.cameraRotation
            fieldOfView: scene3d.fieldOfView
            fieldOfViewOrientation: PerspectiveCamera.Vertical
            clipNear: 0.05
            clipFar: 50
        }

        // The light casting the shadows; without the probe, brighter, with a fill from the front left,
        // a top light and the ambient share of the backdrop's light (a light probe takes seconds to
        // prepare on a software renderer).
        DirectionalLight {
            position: scene3d.lightPosition
            rotation: scene3d.lightRotation
            brightness: scene3d.lightProbe ? scene3d.lightBrightness : 1.5
            ambientColor: scene3d.lightProbe ? Qt.rgba(0, 0, 0, 1) : Qt.rgba(0.30, 0.30, 0.32, 1)
            castsShadow: scene3d.shadows
            shadowFactor: 55
            shadowMapQuality: Light.ShadowMapQualityHigh
            shadowMapFar: 12
            shadowBias: 0.002
            shadowFilter: 8
        }

        DirectionalLight {
            visible: !scene3d.lightProbe
            eulerRotation: Qt.vector3d(-25, -40, 0)
            brightness: 0.55
        }

        DirectionalLight {
            visible: !scene3d.lightProbe
            eulerRotation: Qt.vector3d(-90, 0, 0)
            brightness: 0.35
        }

        Repeater3D {
            model: scene3d.parts
            delegate: Model {
                geometry: modelData.geometry
                castsShadows: modelData.castsShadows
                receivesShadows: true
                materials: PrincipledMaterial {
                    baseColor: modelData.color
                    baseColorMap: modelData.texture ? picture : null
                    roughness: modelData.roughness
                    // Metals mirror the studio around them: under the plain lights, without the studio
                    // to mirror, half of that shows.
                    metalness: scene3d.lightProbe ? modelData.metalness : modelData.metalness * 0.5
                    specularAmount: modelData.specularAmount
                    normalMap: modelData.normalTexture ? relief : null
                    normalStrength: modelData.normalStrength
                    lighting: modelData.unlit ? PrincipledMaterial.NoLighting : PrincipledMaterial.FragmentLighting
                    cullMode: modelData.doubleSided ? Material.NoCulling : Material.BackFaceCulling
                    // The logo's picture blends over the case's side by its alpha.
                    alphaMode: modelData.blend ? PrincipledMaterial.Blend : PrincipledMaterial.Default
                }
                Texture {
                    id: picture
                    textureData: modelData.texture
                    tilingModeHorizontal: Texture.Repeat
                    tilingModeVertical: Texture.Repeat
                    generateMipmaps: scene3d.mipmaps
                    mipFilter: scene3d.mipmaps ? Texture.Linear : Texture.None
                }
                Texture {
                    id: relief
                    textureData: modelData.normalTexture
                    tilingModeHorizontal: Texture.Repeat
                    tilingModeVertical: Texture.Repeat
                    generateMipmaps: scene3d.mipmaps
                    mipFilter: scene3d.mipmaps ? Texture.Linear : Texture.None
                }
            }
        }
    }
}
